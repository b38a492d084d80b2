// Keeps the chute closed through a play marked to miss: while the claw's
// animation has "deta" or "hazure" set, the lid (a sloped, unseen cover over
// the chute's opening) is in place, so whatever the rigged claw lets fall
// rolls off it back into the machine. Once both are clear again the lid goes,
// but only when nothing lies in `area` above it, so nothing that came to rest
// there drops in afterwards.
#pragma once

#include "engine/animator.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/registry.h"

namespace pm::machine {

class ChuteGate : public Component {
 public:
  static constexpr const char* kTypeName = "ChuteGate";
  static void describe(TypeBuilder<ChuteGate>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void start() override;
  void update(float dt) override;

  // Set by the scene.
  Ref<Animator> rig;    // the claw's animation
  Ref<GameObject> lid;  // shown while closed
  Vec3 area_min, area_max;  // world box that must hold no loose body before the lid goes

  bool closed = false;

 private:
  bool area_clear() const;
};

}  // namespace pm::machine
