/*
 * Holds sounds as recipes and makes each clip the first time get() asks for it, then hands out the
 * same object again. Clips live behind owning pointers and a rate change refills them in place, so
 * pointers given out earlier stay good. Recipes and clips added ready-made share one set of names,
 * and both ways of adding refuse a name already taken.
 */
#include "audio/sound_library.h"

#include <cmath>

namespace pm {

const ClipRecipe* ClipLibrary::recipe(std::string_view name) const {
  for (const ClipRecipe& r : recipes_)
    if (r.name == name) return &r;
  return nullptr;
}

std::vector<std::string> ClipLibrary::add_recipes(std::span<const ClipRecipe> recipes) {
  std::vector<std::string> refused;
  for (const ClipRecipe& r : recipes) {
    // An accepted recipe is stored at once, so a name repeated within the same batch is refused
    // too and the first one wins.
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
  make(*clip, *r);
  return clips_.emplace(clip->name, std::move(clip)).first->second.get();
}

void ClipLibrary::make(SoundClip& clip, const ClipRecipe& r) const {
  clip.rate = rate_;
  clip.channels = r.stereo ? 2 : 1;
  clip.loopable = r.loopable;
  clip.role = r.role;
  clip.samples = r.make(rate_);
  // An odd sample count would leave half a stereo frame at the end.
  if (clip.channels == 2 && clip.samples.size() % 2) clip.samples.pop_back();
}

void ClipLibrary::set_rate(int rate) {
  if (rate <= 0 || rate == rate_) return;
  // Source frames per output frame, taken before rate_ is overwritten. Going from 24000 to 48000
  // it is 0.5, so output frame 3 reads at 1.5, halfway between frames 1 and 2.
  const double step = static_cast<double>(rate_) / rate;
  rate_ = rate;
  // Samples are replaced under existing pointers, so no other thread may be reading a clip
  // meanwhile. Clips with a recipe are made afresh, not resampled, and lose nothing over repeated
  // changes.
  for (auto& [name, clip] : clips_) {
    if (const ClipRecipe* r = recipe(name)) {
      make(*clip, *r);
      continue;
    }
    // Made elsewhere: linear interpolation is enough for what tests and tools add.
    const std::size_t ch = static_cast<std::size_t>(clip->channels), frames = clip->frames();
    const auto out_frames = static_cast<std::size_t>(std::floor(static_cast<double>(frames) / step));
    std::vector<float> out(out_frames * ch);
    for (std::size_t f = 0; f < out_frames; ++f) {
      const double at = static_cast<double>(f) * step;
      const auto i = static_cast<std::size_t>(at);
      const double w = at - static_cast<double>(i);
      for (std::size_t c = 0; c < ch; ++c) {
        // The last frame has no successor and is blended with itself.
        const double a = clip->samples[i * ch + c], b = i + 1 < frames ? clip->samples[(i + 1) * ch + c] : a;
        out[f * ch + c] = static_cast<float>(a + (b - a) * w);
      }
    }
    clip->samples = std::move(out);
    clip->rate = rate;
  }
}

std::vector<std::string> ClipLibrary::names() const {
  std::vector<std::string> out;
  for (const ClipRecipe& r : recipes_) out.emplace_back(r.name);
  // A clip made from a recipe was already listed by the loop above.
  for (const auto& [name, clip] : clips_)
    if (!recipe(name)) out.push_back(name);
  return out;
}

const SoundClip* ClipLibrary::add(SoundClip clip) {
  // Samples are stored as given, so a clip at another rate is refused; it would play at the wrong
  // speed.
  if (clip.name.empty() || clip.rate != rate_ || (clip.channels != 1 && clip.channels != 2) || recipe(clip.name) ||
      clips_.count(clip.name))
    return nullptr;
  // The name is copied first because moving the clip empties it before the map could read its key.
  std::string name = clip.name;
  return clips_.emplace(std::move(name), std::make_unique<SoundClip>(std::move(clip))).first->second.get();
}

}  // namespace pm
