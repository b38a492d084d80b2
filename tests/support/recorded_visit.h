// A visit to a machine played by autoplay and recorded as a player's window
// would record it, for the tests and benchmarks of what the server makes of
// win replays.
#pragma once

#include <sstream>
#include <string>

#include "app/autoplay.h"
#include "app/replay.h"
#include "app/replay_recorder.h"
#include "app/runtime.h"

namespace pm::test {

// Stage 1, fair rig, seed 1: six plays of which the fifth wins one prize.
inline constexpr int kWinningPlay = 5;

inline app::Replay recorded_visit(int stage = 1, int plays = 6, app::RigMode rig = app::RigMode::fair) {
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

}  // namespace pm::test
