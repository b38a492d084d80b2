// Draws the claw's line: every frame the line renderer of the object named
// "LineRendererObject" runs from `omori1` to `omori2`, wherever they are.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"

namespace pm::machine {

class Line : public Component {
 public:
  static constexpr const char* kTypeName = "Line";
  static void describe(TypeBuilder<Line>& t);
  static constexpr const char* kLineObject = "LineRendererObject";

  std::string check_scene(const BuiltScene& scene) const override;
  void update(float dt) override;

  Ref<GameObject> omori1, omori2;  // the two ends

 private:
  bool reported_ = false;  // the missing line was logged (once a scene)
};

}  // namespace pm::machine
