// The window's frame times on their grid: a steady display rate gives one
// frame time throughout (so a replay records it as one run), a jittery one
// loses no time, and a stall or a clock going back never gives a negative time.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "app/frame_pace.h"

namespace {

TEST(FramePace, ASteadyRateGivesOneFrameTime) {
  for (double hz : {60.0, 30.0, 120.0}) {
    pm::app::FramePace pace;
    const float first = pace.next(1 / hz);
    EXPECT_FLOAT_EQ(first, static_cast<float>(1 / hz));
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(pace.next(1 / hz), first) << hz << " Hz, frame " << i;
  }
  pm::app::FramePace pace;
  EXPECT_EQ(pace.next(1.0 / 60), 1.0f / 60);  // the headless step, bit for bit
}

TEST(FramePace, JitterLosesNoTimeAndNoFrameTimeIsNegative) {
  pm::app::FramePace pace;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> jitter(-0.001, 0.001);  // a display with vsync
  double real = 0, run = 0;
  int off_rate = 0;
  for (int i = 0; i < 6000; ++i) {
    const double dt = i % 500 == 499 ? 0.1 : std::max(1.0 / 60 + jitter(rng), 0.0);  // now and then a stall
    real += dt;
    const float step = pace.next(dt);
    ASSERT_GE(step, 0);
    run += step;
    off_rate += step != 1.0f / 60;
    ASSERT_NEAR(run, real, pm::app::FramePace::kGrid / 2 + 1e-6) << "frame " << i;
  }
  EXPECT_LT(off_rate, 6000 / 3) << "most frames keep the display's own time";
  EXPECT_EQ(pace.next(-1), 0);
}

}  // namespace
