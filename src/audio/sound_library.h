// The clips the game can play, by name: synthesised by recipes the game
// registers (the game's own are in src/content) and kept for the library's
// life, at a fixed address, so voices in the mixer may point at it. A clip is
// made the first time it is asked for, or earlier by prepare() (the engine
// prepares the clips a scene names while it loads). Main thread only.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/sound_clip.h"
#include "audio/sound_synth.h"

namespace pm {

// How one clip is synthesised. Recipes live in static tables: the library
// keeps the name and the function, not a copy of the table.
struct ClipRecipe {
  std::string_view name;
  bool loopable;
  synth::Buffer (*make)(int rate);
};

class ClipLibrary {
 public:
  explicit ClipLibrary(int rate = kAudioRate) : rate_(rate) {}

  // Learns `recipes` by name. A name already known keeps its first recipe;
  // the names refused that way are returned, for the caller to report.
  std::vector<std::string> add_recipes(std::span<const ClipRecipe> recipes);
  // The clip named `name`, or nullptr when no clip has that name.
  const SoundClip* get(std::string_view name);
  // Makes the clip now if a recipe has that name; false when none has.
  bool prepare(std::string_view name) { return has_recipe(name) && get(name); }
  bool has_recipe(std::string_view name) const { return recipe(name) != nullptr; }
  // Every name get() answers, the recipes first in the order they came.
  std::vector<std::string> names() const;
  // Adds a clip made elsewhere. Refused (nullptr) when the name is taken or
  // empty, or the clip's rate is not the library's.
  const SoundClip* add(SoundClip clip);

 private:
  const ClipRecipe* recipe(std::string_view name) const;

  int rate_;
  std::vector<ClipRecipe> recipes_;
  std::map<std::string, std::unique_ptr<const SoundClip>, std::less<>> clips_;
};

}  // namespace pm
