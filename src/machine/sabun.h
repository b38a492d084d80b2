// Widens the view on wide screens: once two layout elements (anchored so that
// a wider canvas moves them apart) stand 30 canvas units or more apart, the
// scene's camera takes a field of view of 86 degrees, for the rest of the scene.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "render/render_model.h"
#include "ui/ui.h"

namespace pm::machine {

class SABUN : public Component {
 public:
  static constexpr const char* kTypeName = "SABUN";
  static void describe(TypeBuilder<SABUN>& t);
  static constexpr float kWideGap = 30;       // canvas units
  static constexpr float kWideView = 86;      // degrees, vertical

  std::string check_scene(const BuiltScene& scene) const override;
  void start() override;
  void update(float dt) override;

  Ref<GameObject> sabu1, sabu2;
  Ref<Rect> rectTransform1, rectTransform2;  // their layout rectangles
  Ref<Camera> cam;                           // on this object
};

}  // namespace pm::machine
