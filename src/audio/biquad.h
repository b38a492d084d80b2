// A two-pole filter in the usual biquad forms, run in direct form I: the
// synthesiser's noise colours, the loudness meter's K-weighting and the
// tests' stand-in for a small speaker all use it.
#pragma once

namespace pm {

struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

  // `hz` is kept within 10 Hz .. 0.45 of the rate, `q` at 0.1 or more.
  static Biquad low_pass(double hz, double q, int rate);
  static Biquad band_pass(double hz, double q, int rate);
  static Biquad high_pass(double hz, double q, int rate);
  // Lifts (or cuts) everything above about `hz` by `gain_db`.
  static Biquad high_shelf(double hz, double q, double gain_db, int rate);

  double step(double x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

}  // namespace pm
