/*
 * Names live in two places, the recipe list and the map of made clips; get() runs a recipe on
 * first request and files the result in the map, where later calls find it. Both ways of adding
 * check both places, so a name keeps a single origin.
 */
#include "audio/sound_library.h"

namespace pm {

const ClipRecipe* ClipLibrary::recipe(std::string_view name) const {
  for (const ClipRecipe& r : recipes_)
    if (r.name == name) return &r;
  return nullptr;
}

std::vector<std::string> ClipLibrary::add_recipes(std::span<const ClipRecipe> recipes) {
  std::vector<std::string> refused;
  for (const ClipRecipe& r : recipes) {
    // Recipes accepted earlier in this call count too, so a name repeated within the span is
    // refused.
    if (recipe(r.name) || clips_.count(r.name)) refused.emplace_back(r.name);
    else recipes_.push_back(r);
  }
  return refused;
}

const SoundClip* ClipLibrary::get(std::string_view name) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
  const ClipRecipe* r = recipe(name);
  if (!r) return nullptr;
  auto clip = std::make_unique<SoundClip>();
  clip->name = std::string(name);
  clip->rate = rate_;
  clip->loopable = r->loopable;
  clip->samples = r->make(rate_);
  return clips_.emplace(clip->name, std::move(clip)).first->second.get();
}

std::vector<std::string> ClipLibrary::names() const {
  std::vector<std::string> out;
  for (const ClipRecipe& r : recipes_) out.emplace_back(r.name);
  // Clips made from recipes are in the map as well; skipping them avoids listing a name twice.
  for (const auto& [name, clip] : clips_)
    if (!recipe(name)) out.push_back(name);
  return out;
}

const SoundClip* ClipLibrary::add(SoundClip clip) {
  if (clip.name.empty() || clip.rate != rate_ || recipe(clip.name) || clips_.count(clip.name)) return nullptr;
  // Copied first, because moving the clip empties its own name.
  std::string name = clip.name;
  return clips_.emplace(std::move(name), std::make_unique<const SoundClip>(std::move(clip))).first->second.get();
}

}  // namespace pm
