// A frame-rate readout: counts frames and, once at least half a second of
// real time has passed since the last sample, shows frames per second. The
// clock is the app's unscaled one, counted from the start of the app, so the
// first sample of a readout that starts late covers the whole time before it.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "ui/ui.h"

namespace pm::services {

class sas : public Component {
 public:
  static constexpr const char* kTypeName = "sas";
  static void describe(TypeBuilder<sas>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void start() override;
  void update(float dt) override;

  int frameCount = 0;
  float prevTime = 0;
  float fps = 0;
  Ref<Text> score_object;
};

// `value` with up to seven significant digits and no fixed count of decimals:
// 60 -> "60", 59.98765 -> "59.98765", 1/3 -> "0.3333333".
std::string general_number(float value);

}  // namespace pm::services
