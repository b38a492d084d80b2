// The claw controller. It sits on the claw body and steers it from two
// hold-to-move buttons (right, back), starts the drop, lifts the claw back to
// where the drop began and brings claw and cable home. The claw's authored
// animation does the grab: the controller drives it through named parameters,
// and the animation calls the controller's operations back (sounds, physics,
// locks, the lift).
//
// At scene start it deals the prize ranks onto the capsules of a capsule
// machine (its row in the machines file says how). Before the claw moves it
// draws the process-wide rig value `atarikana` by the machine's rig table; 2
// or more tells the animation to play a miss.
#pragma once

#include <array>
#include <string>

#include "engine/animator.h"
#include "audio/audio_source.h"
#include "data/machine_table.h"
#include "engine/component.h"
#include "engine/math.h"
#include "physics/physics.h"
#include "engine/ref.h"
#include "engine/registry.h"

namespace pm::machine {

class oya : public Component {
 public:
  static constexpr const char* kTypeName = "oya";
  static void describe(TypeBuilder<oya>& t);

  // The rig value, for the whole launch (every machine draws into the same
  // one): 0 or 1 a fair play, 2 or more a miss. Held in the engine's
  // ProcessState.
  struct RigValue {
    int atarikana = 0;
  };
  static int& atarikana(Engine& engine);

  // The claw moves while x (right) and z (back) are above this.
  static constexpr float kTravelLimit = -1.8f;
  static constexpr float kTravelSpeed = 1;  // units per second
  // Home, in the local space of the claw's and the cable's parents.
  static constexpr Vec3 kClawHome{1.8f, 7.315f, 1.8f};
  static constexpr Vec3 kCableHome{1.8f, 8.866f, 1.8f};

  std::string check_scene(const BuiltScene& scene) const override;
  void start() override;
  void update(float dt) override;
  void on_contact_begin(const Contact& contact) override;

  // The claw buttons.
  void migid();  // right pressed: travel, rig roll
  void migiu();  // right released
  void okud();   // back pressed
  void okuu();   // back released: the drop starts
  // One frame's step right / back.
  void migi();
  void oku();
  // Called by the claw's animation.
  void orosu();    // up-and-down sound on
  void motiage();  // up-and-down sound off
  void tojiru1();  // arms close
  void hiraku1();  // arms open
  void idou1();    // travel sound on
  void idou2();    // travel sound off
  void douga2();   // the claw falls under physics
  void ugoku();    // lifts the claw back to the drop point
  void modoru();   // brings claw and cable home
  void locked();
  void locked2();
  void locked3();
  void locked4();
  void modosu();   // clears every animation parameter

  // Set by the scene.
  Ref<GameObject> uwa;   // the claw body
  Ref<Animator> uwa2;    // the claw's animation
  Ref<GameObject> sen;   // the cable: travels and goes home with the claw
  Ref<GameObject> hako;  // shown from the drop until the way home
  Ref<GameObject> lock1;
  Ref<GameObject> lock2;
  Ref<AudioSource> idou;    // travel
  Ref<AudioSource> hira;    // arms open
  Ref<AudioSource> toji;    // arms close
  Ref<AudioSource> jyouge;  // up and down

  // Own state.
  std::array<Ref<GameObject>, data::kMostCapsules + 1> array;  // capsule i at index i
  bool migie = false;  // right held
  bool okue = false;   // back held
  bool itido = false;  // touched something during this drop
  int yarase = 0;      // drops started in this scene
  Vec3 p;              // where the drop started
  int suuji = 0;       // the capsule drawn last while stocking
  Ref<RigidBody> rb;   // uwa's body

 private:
  void stock();
  // Gives `count` capsules among 1..last that are still blank the tag `rank`;
  // false when it had to stop short.
  bool deal(const char* rank, int count, int last);
  void roll();
};

}  // namespace pm::machine
