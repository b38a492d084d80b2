// A visit to a machine played by autoplay and recorded as a player's window
// would record it, for the tests and benchmarks of what the server makes of
// win replays.
#pragma once

#include <sstream>
#include <stdexcept>
#include <string>

#include "app/autoplay.h"
#include "app/replay.h"
#include "app/replay_recorder.h"
#include "app/runtime.h"
#include "app/win_replay.h"

namespace pm::test {

// Stage 1, fair rig, seed 1: ten plays of which the seventh wins one prize.
inline constexpr int kVisitStage = 1;
inline constexpr int kVisitPlays = 10;
inline constexpr app::RigMode kVisitRig = app::RigMode::fair;
inline constexpr int kWinningPlay = 7;

inline app::Replay recorded_visit(int stage = kVisitStage, int plays = kVisitPlays, app::RigMode rig = kVisitRig) {
  app::TempDir dir;
  app::RuntimeOptions options;
  options.data_dir = dir.path();
  auto engine = app::make_engine(options);
  app::Replay visit;
  {
    app::ReplayRecorder recorder(*engine, [&](const app::Replay& r) { visit = r; });
    app::AutoplayOptions o;
    o.stage = stage;
    o.plays = plays;
    o.rig = rig;
    o.quiet = true;
    std::ostringstream out;
    app::autoplay(*engine, o, out);
    recorder.finish();
  }
  return visit;
}

// The recorded visit cut after its win. When a change to the machines makes
// the visit win nothing, the tests that ask fail naming this file, not on an
// empty replay.
inline app::Replay recorded_win(const app::Replay& visit) {
  auto cut = app::cut_to_wins(visit);
  if (!cut)
    throw std::runtime_error("tests/support/recorded_visit.h: the recorded visit wins nothing any more; "
                             "choose its stage, rig or number of plays again");
  return *cut;
}

}  // namespace pm::test
