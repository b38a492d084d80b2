// Real plays through the authored machine, physics and all, made the way a
// player makes them (pay, hold right, hold back, wait for home): a fair play
// can carry a body to the chute, a rigged one loses its catch before it, and the same seed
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
             app::AimMode aim = app::AimMode::exact, float sigma = 0, bool no_slip = false) {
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
  o.no_slip = no_slip;
  std::ostringstream out;
  Outcome result{app::autoplay(*engine, o, out), out.str()};
  // The last line carries wall-clock figures; the plays before it must repeat exactly.
  result.lines = result.lines.substr(0, result.lines.rfind("stage "));
  return result;
}

TEST(ClawPlay, AFairAimedDropDeliversAndTheSameSeedPlaysTheSame) {
  // Seed 5's ten plays deliver three bodies (a fair play at any capsule of
  // the pile delivers about two in five).
  Outcome first = play(1, app::RigMode::fair, 10, 5);
  EXPECT_GE(first.totals.delivered, 1) << first.lines;
  EXPECT_EQ(first.totals.errors + first.totals.stuck + first.totals.escaped + first.totals.sunk, 0) << first.lines;
  EXPECT_EQ(play(1, app::RigMode::fair, 10, 5).lines, first.lines);
}

TEST(ClawPlay, TheSameSeedReplaysAimErrorsAndSlipsLineForLine) {
  // The player's aim error and the moment a rigged grip gives way come from
  // seeded sources of their own: a rerun must not drift by a single line,
  // over a few plays or a whole natural visit with the machine's own draws.
  struct Case {
    int stage;
    app::RigMode rig;
    app::AimMode aim;
    int plays;
  };
  for (const Case& c : {Case{2, app::RigMode::rigged, app::AimMode::noise, 6},
                        Case{4, app::RigMode::fair, app::AimMode::noise, 4},
                        Case{3, app::RigMode::natural, app::AimMode::random, app::kPlaysPerVisit}}) {
    SCOPED_TRACE(c.stage);
    Outcome first = play(c.stage, c.rig, c.plays, 11, c.aim, 0.2f);
    ASSERT_NE(first.lines.find("play " + std::to_string(c.plays) + ":"), std::string::npos) << first.lines;
    EXPECT_EQ(play(c.stage, c.rig, c.plays, 11, c.aim, 0.2f).lines, first.lines);
    if (c.rig == app::RigMode::rigged) {
      EXPECT_NE(first.lines.find("slipped at"), std::string::npos) << first.lines;
    }
  }
}

// A rigged catch is lost in plain sight: the grip gives way during the lift,
// and one held so firmly that it never does is let go over the pile at the
// top of the lift. Either way nothing rides home and nothing reaches the
// chute, with no lid over it; each case must have lifted a catch.
TEST(ClawPlay, ARiggedCatchFallsBackOnThePileAndNeverReachesTheChute) {
  struct Case {
    int stage;
    bool firm;  // the grip never gives way
    int plays;  // enough that one lifts a catch
  };
  for (const Case& c : {Case{1, true, 9}, Case{2, true, 4}, Case{3, true, 4}, Case{4, true, 4}, Case{5, true, 4},
                        Case{1, false, 4}, Case{4, false, 4}}) {
    SCOPED_TRACE(std::to_string(c.stage) + (c.firm ? " firm" : " slipping"));
    Outcome rigged = play(c.stage, app::RigMode::rigged, c.plays, 1, app::AimMode::exact, 0, c.firm);
    EXPECT_FALSE(rigged.totals.slips.empty()) << "no catch was lifted\n" << rigged.lines;
    EXPECT_EQ(rigged.totals.carried_home, 0) << rigged.lines;
    EXPECT_EQ(rigged.totals.delivered, 0) << rigged.lines;
    EXPECT_EQ(rigged.totals.win_panels + rigged.totals.miss_panels, 0) << rigged.lines;
    EXPECT_EQ(rigged.totals.stuck + rigged.totals.errors + rigged.totals.escaped + rigged.totals.sunk, 0)
        << rigged.lines;
  }
}

}  // namespace
