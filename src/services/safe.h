// Keeps a panel inside the device's safe area, the part of the screen that no
// notch, rounded corner or system bar covers: the panel's anchors become the
// safe area's corners as fractions of the screen. Applied when the scene is
// built and again whenever the safe area changes (on rotation, say); the
// panel's offsets from its anchors stay as authored.
#pragma once

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "ui/ui.h"

namespace pm::services {

class SAFE : public Component {
 public:
  static constexpr const char* kTypeName = "SAFE";
  static void describe(TypeBuilder<SAFE>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void awake() override;
  void update(float dt) override;

  Ref<Rect> _panel;
  ScreenRect _lastSafeArea;  // starts empty, so the first call applies any safe area

 private:
  void UpdateSafeArea();
};

}  // namespace pm::services
