// A sound clip: mono float samples at the mixer's rate. Clips are made once
// and never change afterwards, so the audio thread can read them without a lock.
#pragma once

#include <string>
#include <vector>

namespace pm {

// Samples per second of every clip and of the mixer's output.
inline constexpr int kAudioRate = 48000;

struct SoundClip {
  std::string name;
  int rate = kAudioRate;
  bool loopable = false;  // the last sample runs on into the first without a seam
  std::vector<float> samples;

  double seconds() const { return rate > 0 ? static_cast<double>(samples.size()) / rate : 0; }
};

}  // namespace pm
