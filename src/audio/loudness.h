// Levels of rendered sound, as a mastering meter reads them: sample peak, true
// peak (the waveform between samples, found by 4x oversampling) and loudness
// in LUFS after the K-weighting of ITU-R BS.1770 (integrated with its two
// gates, and the loudest 400 ms window, stepped by 100 ms).
#pragma once

#include <span>

namespace pm {

struct SoundLevels {
  double peak_db = -200;       // dBFS
  double true_peak_db = -200;  // dBTP
  long fullscale = 0;          // samples at or beyond full scale
  double lufs = -200;          // integrated; -200 when every block is below the absolute gate
  double momentary = -200;     // the loudest 400 ms
};

// `interleaved` holds frames of `channels` samples at `rate`.
SoundLevels measure_levels(std::span<const float> interleaved, int channels, int rate);

// The largest magnitude between and at the samples of one channel (every
// `stride`-th value from `first`), by 4x windowed-sinc interpolation.
double true_peak(std::span<const float> samples, int stride = 1, int first = 0);

}  // namespace pm
