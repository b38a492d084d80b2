// The few primitives the clips are built from: a tone with an envelope (which
// may sweep in pitch), filtered noise, and the finishing steps (a seamless loop
// joint, a peak level). Each adds into a buffer of samples, so a recipe layers
// them. Everything is deterministic: noise comes from a fixed seed, so a clip
// is the same sample for sample on every run.
#pragma once

#include <cstdint>
#include <vector>

namespace pm::synth {

using Buffer = std::vector<float>;

// The amplitude of one sound over its length: a linear rise over `attack`,
// then an exponential fall with time constant `decay` (0: none), and a linear
// fade to zero over the last `release` seconds. All zero: a constant level,
// as a loop needs.
struct Envelope {
  float attack = 0.005f;
  float decay = 0;
  float release = 0.02f;
};

// Sine partials on a pitch that moves from `hz` to `hz_end` (exponentially,
// so a sweep sounds even), with an optional vibrato and tremolo. For a loop,
// pick a pitch, vibrato and tremolo rate that complete whole cycles over the
// loop's length.
struct Tone {
  float start = 0;   // seconds into the buffer
  float length = 0;  // seconds
  float hz = 440;
  float hz_end = 0;  // 0: same as hz
  float gain = 0.5f;
  Envelope envelope;
  std::vector<float> partials{1};  // amplitude of harmonic 1, 2, 3...
  float vibrato_hz = 0;
  float vibrato_depth = 0;  // in Hz either side of the pitch
  float tremolo_hz = 0;
  float tremolo_depth = 0;  // 0..1 of the level
};

enum class Filter { lowpass, bandpass };

// White noise through a resonant two-pole filter.
struct Noise {
  float start = 0;
  float length = 0;
  float gain = 0.5f;
  Envelope envelope;
  Filter filter = Filter::lowpass;
  float hz = 1000;
  float q = 0.707f;
  std::uint64_t seed = 1;
};

// A buffer of `seconds` of silence at `rate`.
Buffer silence(float seconds, int rate);
void add_tone(Buffer& out, const Tone& tone, int rate);
void add_noise(Buffer& out, const Noise& noise, int rate);

// Makes out[0, size - overlap) loop seamlessly: the last `overlap` samples are
// faded into the first ones and then cut off. Periodic parts are unchanged.
void join_loop(Buffer& out, std::size_t overlap);
// Scales the buffer so that its largest magnitude is `peak` (a silent buffer stays silent).
void set_peak(Buffer& out, float peak);

// Uniform numbers in [0, 1) from a fixed seed, for recipes that scatter events.
class Scatter {
 public:
  explicit Scatter(std::uint64_t seed) : state_(seed) {}
  float next();
  float between(float lo, float hi) { return lo + (hi - lo) * next(); }

 private:
  std::uint64_t state_;
};

}  // namespace pm::synth
