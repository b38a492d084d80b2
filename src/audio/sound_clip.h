// A sound clip: float samples at the mixer's rate, mono or interleaved stereo.
// Clips are made once and change only when the output's rate changes (under
// the mixer's lock), so the audio thread reads them under that lock alone.
#pragma once

#include <string>
#include <vector>

namespace pm {

// Samples per second of every clip and of the mixer's output, unless the
// output device offers another rate.
inline constexpr int kAudioRate = 48000;

// What a clip is to the mix: the result stings stand over everything, the
// machine's own noises step back (duck) while a sting plays.
enum class SoundRole { effect, mechanical, sting, ui };

struct SoundClip {
  std::string name;
  int rate = kAudioRate;
  int channels = 1;       // 1, or 2 interleaved left and right
  bool loopable = false;  // the last frame runs on into the first without a seam
  SoundRole role = SoundRole::effect;
  std::vector<float> samples;

  std::size_t frames() const { return channels > 1 ? samples.size() / 2 : samples.size(); }
  double seconds() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0; }
};

}  // namespace pm
