/*
 * Synthesises sound by summing into a buffer of floats. silence() fixes the length, then tones and
 * noise are layered on, both turning seconds into a sample range and shaping their level through
 * one envelope function. Neither lengthens the buffer, so it must already reach the last sound's
 * end. join_loop() shortens it and set_peak() rescales it, so both belong after the layering.
 */
#include "audio/sound_synth.h"

#include "audio/biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pm::synth {

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;

// The stages multiply, so they may overlap in a short sound. With a 0.005 s attack and no decay, t
// = 0.0025 gives 0.5.
float envelope_at(const Envelope& e, float t, float length) {
  float a = 1;
  if (e.attack > 0 && t < e.attack) a = t / e.attack;
  if (e.decay > 0) a *= std::exp(-std::max(0.0f, t - e.attack) / e.decay);
  if (e.release > 0 && t > length - e.release) a *= std::max(0.0f, length - t) / e.release;
  return a;
}

// The samples [first, last) of `out` that a sound from `start` for `length` seconds covers.
void span_of(const Buffer& out, float start, float length, int rate, std::size_t& first, std::size_t& last) {
  double s = std::max(0.0, static_cast<double>(start) * rate);
  double e = std::max(s, (static_cast<double>(start) + length) * rate);
  // Clamping to the buffer's size cuts a sound that runs past the end and leaves an empty range
  // for one starting beyond it.
  first = std::min(out.size(), static_cast<std::size_t>(std::llround(s)));
  last = std::min(out.size(), static_cast<std::size_t>(std::llround(e)));
}

}  // namespace

float Scatter::next() {
  // splitmix64: small, and good enough for noise and scattering.
  std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  z ^= z >> 31;
  // The top 24 bits fit a float exactly, so the result never rounds up to 1.
  return static_cast<float>(z >> 40) / static_cast<float>(1u << 24);
}

Buffer silence(float seconds, int rate) {
  return Buffer(static_cast<std::size_t>(std::llround(std::max(0.0f, seconds) * rate)), 0.0f);
}

void add_tone(Buffer& out, const Tone& tone, int rate) {
  std::size_t first, last;
  span_of(out, tone.start, tone.length, rate, first, last);
  double hz_end = tone.hz_end > 0 ? tone.hz_end : tone.hz;
  double ratio = hz_end / tone.hz;
  double phase = 0;  // in cycles
  for (std::size_t i = first; i < last; ++i) {
    float t = static_cast<float>(i - first) / rate;
    double along = tone.length > 0 ? t / tone.length : 0;
    double hz = tone.hz * std::pow(ratio, along);
    if (tone.vibrato_hz > 0) hz += tone.vibrato_depth * std::sin(kTwoPi * tone.vibrato_hz * t);
    double v = 0;
    for (std::size_t k = 0; k < tone.partials.size(); ++k) {
      double harmonic = static_cast<double>(k + 1);
      // Harmonics rise with k, so the rest are too high as well. At rate 48000 the limit is 21600:
      // an 8000 Hz pitch keeps two partials.
      if (harmonic * hz >= rate * 0.45) break;  // nothing above what the rate can carry
      v += tone.partials[k] * std::sin(kTwoPi * harmonic * phase);
    }
    double level = tone.gain * envelope_at(tone.envelope, t, tone.length);
    if (tone.tremolo_hz > 0) level *= 1 - tone.tremolo_depth * 0.5 * (1 - std::cos(kTwoPi * tone.tremolo_hz * t));
    out[i] += static_cast<float>(v * level);
    // Summing the phase keeps the wave continuous while hz changes. Dropping whole cycles alters
    // no partial, as each harmonic is a whole number.
    phase += hz / rate;
    phase -= std::floor(phase);
  }
}

void add_noise(Buffer& out, const Noise& noise, int rate) {
  std::size_t first, last;
  span_of(out, noise.start, noise.length, rate, first, last);
  Scatter white(noise.seed);
  Biquad filter = noise.filter == Filter::lowpass ? Biquad::low_pass(noise.hz, noise.q, rate)
                                                  : Biquad::band_pass(noise.hz, noise.q, rate);
  for (std::size_t i = first; i < last; ++i) {
    float t = static_cast<float>(i - first) / rate;
    double v = filter.step(white.next() * 2.0 - 1.0);
    out[i] += static_cast<float>(v * noise.gain * envelope_at(noise.envelope, t, noise.length));
  }
}

void join_loop(Buffer& out, std::size_t overlap) {
  if (overlap == 0 || overlap * 2 > out.size()) return;
  std::size_t loop = out.size() - overlap;
  for (std::size_t i = 0; i < overlap; ++i) {
    float w = static_cast<float>(i) / static_cast<float>(overlap);
    // The new first sample is the one that followed the new last, so the wrap carries the wave on.
    // With 10 samples and overlap 2, out[0] becomes the old out[8], and out[1] the mean of out[1]
    // and out[9].
    out[i] = out[i] * w + out[loop + i] * (1 - w);
  }
  out.resize(loop);
}

void set_peak(Buffer& out, float peak) {
  float largest = 0;
  for (float v : out) largest = std::max(largest, std::fabs(v));
  if (largest <= 0) return;
  float k = peak / largest;
  for (float& v : out) v *= k;
}

}  // namespace pm::synth
