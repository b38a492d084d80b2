/*
 * Counts update calls between samples, turns the count into fps at a sample, and writes the latest
 * fps to the text every frame, which reads 0 until the first sample.
 */
#include "services/sas.h"

#include <cstdio>

#include "engine/engine.h"
#include "engine/scene_refs.h"

namespace pm::services {

void sas::describe(TypeBuilder<sas>& t) {
  t.field("score_object", &sas::score_object)
      .state("frameCount", &sas::frameCount)
      .state("prevTime", &sas::prevTime)
      .state("fps", &sas::fps);
}

std::string sas::check_scene(const BuiltScene&) const { return unset_scene_references(*this); }

void sas::start() {
  frameCount = 0;
  prevTime = 0;
}

void sas::update(float) {
  ++frameCount;
  const float now = static_cast<float>(engine().unscaled_time());
  if (now - prevTime >= 0.5f) {
    // Dividing by the real span keeps late samples right: 45 frames in 0.75 s give 60.
    fps = static_cast<float>(frameCount) / (now - prevTime);
    frameCount = 0;
    prevTime = static_cast<float>(engine().unscaled_time());
  }
  score_object->text = general_number(fps);
}

std::string general_number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7G", static_cast<double>(value));
  return text;
}

}  // namespace pm::services
