// The claw's grip: the motors of its three jointed arms. The claw's animation
// calls these operations at its states (open for the drop, close on the
// catch, open again over the chute), and the arms then do what their motors
// and the bodies in their way allow: a catch is held only by the arms'
// contact with it, with at most the machine's grip strength.
//
// A play marked to miss (the animation enters its rigged state) loosens the
// grip at a moment of the lift drawn from the cosmetic random source, so the
// catch slips out at a different height each time, low in the lift as worn
// grips let go, while the game's own draws stay as they are. Should a catch
// still hang on, the arms open wide at the top of the lift, over the spot it
// came from, before the way home starts: a rigged catch falls back on the
// pile where the player sees it, and is never carried towards the chute.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "physics/physics.h"

namespace pm::machine {

class ClawArms : public Component {
 public:
  static constexpr const char* kTypeName = "ClawArms";
  static void describe(TypeBuilder<ClawArms>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void start() override;
  void update(float dt) override;

  // Called by the claw's animation.
  void open();     // wide, for the drop
  void close();    // onto the catch, with the grip strength
  void release();  // over the chute: open, gently, so the catch drops straight
  void slip();     // a rigged play: the grip gives way after a drawn delay

  // Set by the scene.
  Ref<HingeJoint> arm1, arm2, arm3;
  float grip = 0.5f;        // torque of each closed arm, N m: the machine's strength
  float open_torque = 0.5;    // torque that opens the arms
  float open_angle = 34;    // degrees from the arms' authored pose
  float closed_angle = -10;
  float open_speed = 90;     // degrees per second
  float release_speed = 45;  // slower, so the arms part from the catch without a shove
  float close_speed = 60;
  float slip_grip = 0.01f;   // what is left of the grip once it gives way
  float slip_angle = 28;
  // The grip gives way this long after the rigged state begins: a uniform
  // draw between the two, in seconds.
  float slip_earliest = 0.7f;
  float slip_latest = 1.5f;
  // Whether the grip gives way at all; with it off only the letting go at
  // the top of the lift keeps a rigged catch out of the chute (for measuring
  // that alone).
  bool slips = true;
  // A rigged claw whose hub comes this high (world y, near the top of its
  // lift, where it hangs almost still) opens wide. Letting go later, on the
  // move, would throw the catch on towards the chute.
  float carry_height = 7.2f;

  // Own state.
  float slip_in = -1;     // seconds until the grip gives way; below 0 when none is due
  bool rigged = false;    // this play is marked to miss: let go at the top of the lift
  bool let_go = false;    // the arms have opened wide there

 private:
  void drive(float target, float torque, float speed);
  void give_way();
  void end_rig();
  bool at_top() const;
};

}  // namespace pm::machine
