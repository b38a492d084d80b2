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
  synth::Buffer (*make)(int rate);  // mono, or interleaved left and right when `stereo`
  SoundRole role = SoundRole::effect;
  bool stereo = false;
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
  // empty, the clip's rate is not the library's or it has neither 1 nor 2 channels.
  const SoundClip* add(SoundClip clip);

  int rate() const { return rate_; }
  // Remakes every clip made so far at `rate`, in place (a clip keeps its
  // address): recipes synthesise again, other clips are resampled. The
  // mixer calls this under its lock.
  void set_rate(int rate);

  // The clip a control plays when its click starts no sound of its own, and
  // its level; nullptr until the game names one.
  void set_ui_click(std::string name, float volume) {
    ui_click_ = std::move(name);
    ui_click_volume_ = volume;
  }
  const SoundClip* ui_click() { return ui_click_.empty() ? nullptr : get(ui_click_); }
  float ui_click_volume() const { return ui_click_volume_; }

 private:
  const ClipRecipe* recipe(std::string_view name) const;
  void make(SoundClip& clip, const ClipRecipe& r) const;

  int rate_;
  std::vector<ClipRecipe> recipes_;
  std::map<std::string, std::unique_ptr<SoundClip>, std::less<>> clips_;
  std::string ui_click_;
  float ui_click_volume_ = 1;
};

}  // namespace pm
