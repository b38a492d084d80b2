// The window's frame times, laid on a grid of 1/240 s with what is left over
// carried into the next frame: no real time is lost, a steady 60 Hz display
// gives exactly 1/60 s every frame, and a visit's replay then records its
// frame times as a few long runs rather than one value per frame.
#pragma once

namespace pm::app {

class FramePace {
 public:
  static constexpr double kGrid = 1.0 / 240;
  // The frame time to run for `real_seconds` of wall clock since the last frame.
  float next(double real_seconds);

 private:
  double carry_ = 0;
};

}  // namespace pm::app
