// The game's clips as recipes: one function per clip, each layering the
// primitives of sound_synth.h. Levels stay soft (peaks at or below 0.8) and
// every clip that is not a loop fades in and out, so none of them clicks.
//
// Beside them, the scripted mixes `purumochi sounds` renders: the sounds of
// one whole play, timed as the claw's animation times them, on the sound
// sources of a machine scene.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "audio/sound_library.h"

namespace pm {

// Every recipe, in a fixed order.
std::span<const ClipRecipe> clip_recipes();

// One step of a scripted mix, on the sound source of the scene object `source`.
struct MixStep {
  enum Action { play, play_alt, stop, shot };
  float at;  // seconds from the start
  std::string_view source;
  Action action;
  std::string_view clip = {};  // a one-shot's clip
};

struct ScriptedMix {
  std::string_view name;
  std::string_view scene;  // whose sources (clips and volumes) it plays on
  float seconds;
  std::vector<MixStep> steps;
};

std::vector<ScriptedMix> scripted_mixes();

}  // namespace pm
