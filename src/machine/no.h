// Turns the view of the machine: a pivot object shows the angles `taiyo`,
// which two held buttons turn about the vertical axis and two snaps set to
// the front or the side view. The pivot shows the angles as they stood at the
// end of the previous frame.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/registry.h"

namespace pm::machine {

class no : public Component {
 public:
  static constexpr const char* kTypeName = "no";
  static void describe(TypeBuilder<no>& t);
  static constexpr float kTurnSpeed = 150;  // degrees per second
  static constexpr Vec3 kFront{0, 0, 0};
  static constexpr Vec3 kSide{0, -90, 0};

  std::string check_scene(const BuiltScene& scene) const override;
  void start() override;
  void update(float dt) override;
  void migi();     // the side view
  void syoumen();  // the front view

  Ref<GameObject> a;  // the pivot that is turned
  Vec3 taiyo;         // its target local angles, in degrees; never wrapped
  bool ok = false;    // turning towards negative angles
  bool ok2 = false;   // turning towards positive angles
};

}  // namespace pm::machine
