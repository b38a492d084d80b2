/*
 * Measures peaks from the samples as they are and loudness from filtered energy. measure_levels()
 * scans for the sample peak, runs true_peak() on each channel, then filters each channel and adds
 * its energy into 100 ms steps shared by all channels. Four neighbouring steps make a block; the
 * loudest block gives the momentary level and the gated mean of the blocks gives the integrated
 * one.
 */
#include "audio/loudness.h"

#include "audio/biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace pm {

namespace {
constexpr double kSilentDb = -200;

double to_db(double amplitude) { return amplitude > 0 ? 20 * std::log10(amplitude) : kSilentDb; }
// A mean square is already a power, hence 10 and not 20; zero gets the floor value because its
// logarithm is minus infinity.
double block_lufs(double mean_square) { return mean_square > 0 ? -0.691 + 10 * std::log10(mean_square) : kSilentDb; }

// The two stages of the K-weighting: the head's high shelf (+4 dB above
// about 1.7 kHz) and the low cut at about 38 Hz.
Biquad head_shelf(int rate) { return Biquad::high_shelf(1681.974450955533, 0.7071752369554196, 3.999843853973347, rate); }
Biquad low_cut(int rate) { return Biquad::high_pass(38.13547087602444, 0.5003270373238773, rate); }

// Windowed-sinc taps for the three in-between phases of 4x oversampling.
constexpr int kHalfTaps = 8;
struct Interpolator {
  double taps[3][2 * kHalfTaps];
  Interpolator() {
    // Phase 0 is the sample itself, which true_peak() reads directly. Leaving it out also means t
    // is never zero, so the sinc needs no special case; t runs from -7.75 to 7.75, inside the
    // window's reach of 8.
    for (int p = 1; p <= 3; ++p)
      for (int k = 0; k < 2 * kHalfTaps; ++k) {
        const double t = (k - kHalfTaps + 1) - p / 4.0;  // distance from the point wanted, in samples
        const double sinc = std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
        const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * t / kHalfTaps);
        taps[p - 1][k] = sinc * window;
      }
  }
};
}  // namespace

double true_peak(std::span<const float> samples, int stride, int first) {
  static const Interpolator interp;
  // Rounds up to count a last partial stride: 5 values with stride 2 give 3 samples from first 0
  // and 2 from first 1.
  const long n = first < static_cast<long>(samples.size())
                     ? (static_cast<long>(samples.size()) - first + stride - 1) / stride
                     : 0;
  auto at = [&](long i) { return i < 0 || i >= n ? 0.0 : static_cast<double>(samples[first + i * stride]); };
  double largest = 0;
  // Starting at -1 covers the gap between the silence before the sound and its first sample; the
  // last pass covers the gap after its end.
  for (long i = -1; i < n; ++i) {
    largest = std::max(largest, std::fabs(at(i)));
    for (const auto& phase : interp.taps) {
      double v = 0;
      for (int k = 0; k < 2 * kHalfTaps; ++k) v += phase[k] * at(i + k - kHalfTaps + 1);
      largest = std::max(largest, std::fabs(v));
    }
  }
  return largest;
}

SoundLevels measure_levels(std::span<const float> interleaved, int channels, int rate) {
  SoundLevels out;
  if (channels <= 0 || rate <= 0) return out;
  const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
  double peak = 0, tp = 0;
  for (float v : interleaved) {
    peak = std::max(peak, static_cast<double>(std::fabs(v)));
    out.fullscale += std::fabs(v) >= 1.0f;
  }
  for (int c = 0; c < channels; ++c) tp = std::max(tp, true_peak(interleaved, channels, c));
  out.peak_db = to_db(peak);
  out.true_peak_db = to_db(tp);

  // K-weighted energy per 100 ms step, summed over the channels; a sound
  // shorter than one 400 ms block is measured as that block.
  const std::size_t step = static_cast<std::size_t>(rate) / 10;
  // Rounding up gives a partial last step its own slot. At 48000 a step is 4800 frames, so 12000
  // frames need 3 steps and are raised to 4, enough for one block.
  const std::size_t steps = std::max<std::size_t>(4, (frames + step - 1) / step);
  std::vector<double> energy(steps, 0.0);
  for (int c = 0; c < channels; ++c) {
    // The filters carry state from frame to frame, so each channel starts with fresh ones.
    Biquad shelf = head_shelf(rate), cut = low_cut(rate);
    for (std::size_t f = 0; f < frames; ++f) {
      double y = cut.step(shelf.step(interleaved[f * static_cast<std::size_t>(channels) + c]));
      energy[f / step] += y * y;
    }
  }
  std::vector<double> blocks;  // mean square of each 400 ms block
  // Blocks overlap by three steps, so 5 steps give 2 blocks. The divisor is the full block length
  // even for a shorter sound, whose missing part counts as silence.
  for (std::size_t i = 0; i + 4 <= steps; ++i)
    blocks.push_back((energy[i] + energy[i + 1] + energy[i + 2] + energy[i + 3]) / static_cast<double>(4 * step));
  for (double b : blocks) out.momentary = std::max(out.momentary, block_lufs(b));

  auto gated_mean = [&](double gate) {
    double sum = 0;
    int n = 0;
    for (double b : blocks)
      if (block_lufs(b) > gate) sum += b, ++n;
    return n ? sum / n : 0.0;
  };
  const double absolute = gated_mean(-70);
  // A zero mean says no block was above -70, and lufs keeps its default. Otherwise the second gate
  // sits 10 below the first result: -20 gives a gate of -30.
  if (absolute > 0) out.lufs = block_lufs(gated_mean(block_lufs(absolute) - 10));
  return out;
}

}  // namespace pm
