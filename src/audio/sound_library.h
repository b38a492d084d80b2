// The clips the game can play, by name. A clip is synthesised the first time
// it is asked for and kept for the library's life, at a fixed address, so
// voices in the mixer may point at it. Used from the main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/sound_clip.h"

namespace pm {

class ClipLibrary {
 public:
  explicit ClipLibrary(int rate = kAudioRate) : rate_(rate) {}

  // The clip named `name`, or nullptr when no clip has that name.
  const SoundClip* get(std::string_view name);
  // Every name get() answers, the built-in recipes first.
  std::vector<std::string> names() const;
  // Adds a clip made elsewhere. Refused (nullptr) when the name is taken or
  // empty, or the clip's rate is not the library's.
  const SoundClip* add(SoundClip clip);

 private:
  int rate_;
  std::map<std::string, std::unique_ptr<const SoundClip>, std::less<>> clips_;
};

}  // namespace pm
