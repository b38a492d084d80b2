// Replays: the size of a recorded visit per play, and what re-simulating it
// costs per play against recording it (the autoplay run that made it), both
// measured in this run (ten plays of each machine, fair); and a play written
// as a moving picture.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>

#include "app/autoplay.h"
#include "app/replay.h"
#include "app/replay_check.h"
#include "app/replay_picture.h"
#include "app/replay_recorder.h"
#include "app/runtime.h"
#include "data/catalogue.h"

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<pm::Engine> fresh_engine(pm::app::TempDir& dir) {
  pm::app::RuntimeOptions options;
  options.data_dir = dir.path();
  return pm::app::make_engine(options);
}

void BM_ReplayVisit(benchmark::State& state) {
  const int stage = static_cast<int>(state.range(0));
  constexpr int kPlays = 10;
  // Recorded once, outside the timing: the autoplay run's own wall time is the yardstick.
  pm::app::TempDir record_dir;
  auto recording = fresh_engine(record_dir);
  std::string text;
  pm::app::Replay visit;
  double record_seconds = 0;
  {
    pm::app::ReplayRecorder recorder(*recording, [&](const pm::app::Replay& r) {
      text = pm::app::write_replay(r);
      visit = r;
    });
    pm::app::AutoplayOptions o;
    o.stage = stage;
    o.plays = kPlays;
    o.rig = pm::app::RigMode::fair;
    o.quiet = true;
    std::ostringstream out;
    const auto t0 = Clock::now();
    pm::app::autoplay(*recording, o, out);
    record_seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    recorder.finish();
  }
  double replay_seconds = 0, simulated = 0;
  int checks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    pm::app::TempDir dir;
    auto engine = fresh_engine(dir);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    const pm::app::ReplayVerdict v = pm::app::check_replay(*engine, visit, nullptr);
    replay_seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    simulated += v.simulated_seconds;
    ++checks;
    if (!v.ok) return state.SkipWithError(v.message.c_str());
  }
  const double per_play = replay_seconds / checks / kPlays;
  state.counters["bytes_per_play"] = static_cast<double>(text.size()) / kPlays;
  state.counters["resim_ms_per_play"] = per_play * 1000;
  state.counters["record_ms_per_play"] = record_seconds / kPlays * 1000;
  state.counters["resim_to_record"] = record_seconds > 0 ? per_play * kPlays / record_seconds : 0;
  state.counters["times_real_time"] = replay_seconds > 0 ? simulated / replay_seconds : 0;
}
BENCHMARK(BM_ReplayVisit)->DenseRange(1, pm::data::stage_count())->Unit(benchmark::kMillisecond)->Iterations(3);

// The last play of a visit of stage 1 as a moving picture at the default size:
// its bytes, frames and seconds, and the time to write it (re-simulating the
// visit, drawing the play's frames and encoding them).
void BM_ReplayPicture(benchmark::State& state) {
  pm::app::TempDir record_dir;
  auto recording = fresh_engine(record_dir);
  pm::app::Replay visit;
  {
    pm::app::ReplayRecorder recorder(*recording, [&](const pm::app::Replay& r) { visit = r; });
    pm::app::AutoplayOptions o;
    o.plays = 3;
    o.rig = pm::app::RigMode::fair;
    o.quiet = true;
    std::ostringstream out;
    pm::app::autoplay(*recording, o, out);
    recorder.finish();
  }
  pm::app::TempDir out_dir;
  pm::app::PictureResult last;
  for (auto _ : state) {
    state.PauseTiming();
    pm::app::TempDir dir;
    auto engine = fresh_engine(dir);
    state.ResumeTiming();
    pm::app::PictureRequest request;
    request.file = out_dir.path() / "play.webp";
    last = pm::app::write_replay_picture(*engine, visit, request);
    if (!last.error.empty()) return state.SkipWithError(last.error.c_str());
  }
  state.counters["kb"] = static_cast<double>(last.bytes) / 1024;
  state.counters["frames"] = last.frames;
  state.counters["picture_s"] = last.seconds;
}
BENCHMARK(BM_ReplayPicture)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
