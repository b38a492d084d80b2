/*
 * Works out the coefficients for each filter form; the running state stays in the Biquad, whose
 * step() applies them. Every form takes its angle terms from shape() and passes its raw
 * coefficients through normalised().
 */
#include "audio/biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pm {

namespace {
struct Shape {
  double c, alpha;
};
Shape shape(double hz, double q, int rate) {
  // At 48000 a request for 30000 Hz is held at 21600, below half the rate.
  const double w0 = 2 * std::numbers::pi * std::clamp(hz, 10.0, rate * 0.45) / rate;
  return {std::cos(w0), std::sin(w0) / (2 * std::max(q, 0.1))};
}
// step() has no a0 term, so the other five are divided by it.
Biquad normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
  Biquad f;
  f.b0 = b0 / a0;
  f.b1 = b1 / a0;
  f.b2 = b2 / a0;
  f.a1 = a1 / a0;
  f.a2 = a2 / a0;
  return f;
}
}  // namespace

Biquad Biquad::low_pass(double hz, double q, int rate) {
  const auto [c, alpha] = shape(hz, q, rate);
  return normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::band_pass(double hz, double q, int rate) {
  const auto [c, alpha] = shape(hz, q, rate);
  return normalised(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::high_pass(double hz, double q, int rate) {
  const auto [c, alpha] = shape(hz, q, rate);
  return normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::high_shelf(double hz, double q, double gain_db, int rate) {
  const auto [c, alpha] = shape(hz, q, rate);
  // Far above hz the gain is a squared, hence 40 and not 20: for 20 dB, a is about 3.16 and the
  // top is lifted tenfold.
  const double a = std::pow(10.0, gain_db / 40), sa = 2 * std::sqrt(a) * alpha;
  return normalised(a * ((a + 1) + (a - 1) * c + sa), -2 * a * ((a - 1) + (a + 1) * c), a * ((a + 1) + (a - 1) * c - sa),
                    (a + 1) - (a - 1) * c + sa, 2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - sa);
}

}  // namespace pm
