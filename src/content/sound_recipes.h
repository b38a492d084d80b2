// The game's clips as recipes: one function per clip, each layering the
// primitives of sound_synth.h. Levels stay soft (peaks at or below 0.8) and
// every clip that is not a loop fades in and out, so none of them clicks.
#pragma once

#include <span>
#include <string_view>

#include "audio/sound_library.h"

namespace pm {

// Every recipe, in a fixed order.
std::span<const ClipRecipe> clip_recipes();

}  // namespace pm
