// Real plays through the authored machine, physics and all, made the way a
// player makes them (pay, hold right, hold back, wait for home): a fair play
// can carry a body to the chute, a rigged one never does, and the same seed
// plays out the same, line for line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/autoplay.h"
#include "app/runtime.h"

namespace {

using namespace pm;

struct Outcome {
  app::AutoplayTotals totals;
  std::string lines;
};

Outcome play(int stage, app::RigMode rig, int plays, std::uint64_t seed = 1,
             app::AimMode aim = app::AimMode::exact, float sigma = 0) {
  app::TempDir dir;
  app::RuntimeOptions options;
  options.data_dir = dir.path();
  options.seed = seed;
  auto engine = app::make_engine(options);
  app::AutoplayOptions o;
  o.stage = stage;
  o.plays = plays;
  o.seed = seed;
  o.rig = rig;
  o.aim = aim;
  o.aim_sigma = sigma;
  std::ostringstream out;
  Outcome result{app::autoplay(*engine, o, out), out.str()};
  // The last line carries wall-clock figures; the plays before it must repeat exactly.
  result.lines = result.lines.substr(0, result.lines.rfind("stage "));
  return result;
}

TEST(ClawPlay, AFairAimedDropDeliversAndTheSameSeedPlaysTheSame) {
  // Seed 5's five plays deliver three bodies (a fair play delivers about two in five).
  Outcome first = play(1, app::RigMode::fair, 5, 5);
  EXPECT_GE(first.totals.delivered, 1) << first.lines;
  EXPECT_EQ(first.totals.errors + first.totals.stuck + first.totals.escaped + first.totals.sunk, 0) << first.lines;
  EXPECT_EQ(play(1, app::RigMode::fair, 5, 5).lines, first.lines);
}

TEST(ClawPlay, TheSameSeedReplaysAimErrorsAndSlipsLineForLine) {
  // The player's aim error and the moment a rigged grip gives way come from
  // seeded sources of their own: a rerun must not drift by a single line.
  struct Case {
    int stage;
    app::RigMode rig;
    app::AimMode aim;
  };
  for (const Case& c : {Case{2, app::RigMode::rigged, app::AimMode::noise}, Case{4, app::RigMode::fair, app::AimMode::noise},
                        Case{3, app::RigMode::natural, app::AimMode::random}}) {
    SCOPED_TRACE(c.stage);
    Outcome first = play(c.stage, c.rig, 4, 11, c.aim, 0.2f);
    ASSERT_NE(first.lines.find("play 4:"), std::string::npos) << first.lines;
    EXPECT_EQ(play(c.stage, c.rig, 4, 11, c.aim, 0.2f).lines, first.lines);
    if (c.rig == app::RigMode::rigged) {
      EXPECT_NE(first.lines.find("slipped at"), std::string::npos) << first.lines;
    }
  }
}

TEST(ClawPlay, RiggedPlaysNeverReachTheChute) {
  for (int stage : {1, 3}) {
    Outcome rigged = play(stage, app::RigMode::rigged, 4);
    EXPECT_EQ(rigged.totals.delivered, 0) << rigged.lines;
    EXPECT_EQ(rigged.totals.win_panels + rigged.totals.miss_panels, 0) << rigged.lines;
    EXPECT_EQ(rigged.totals.stuck + rigged.totals.errors, 0) << rigged.lines;
  }
}

}  // namespace
