// Replays: the size of a recorded visit per play, and what re-simulating it
// costs per play against recording it (the autoplay run that made it), both
// measured in this run (ten plays of each machine, fair); and a play written
// as a moving picture.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "app/autoplay.h"
#include "app/replay.h"
#include "app/replay_check.h"
#include "app/replay_picture.h"
#include "app/replay_recorder.h"
#include "app/replay_viewer.h"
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

// Watching the last play again from its panel, after `range(0)` plays of
// stage 1: the wait before it shows (a copy of the game made and the visit
// re-simulated headless up to that play, a slice a frame), per play before
// it, the host's frames spent waiting and the longest of them, and the cost
// of each shown frame (a 60th of a second of the play) against its budget.
void BM_WatchAgain(benchmark::State& state) {
  const int plays = static_cast<int>(state.range(0));
  pm::app::TempDir game_dir;
  auto game = fresh_engine(game_dir);
  pm::app::ReplayRecorder recorder(*game, [](const pm::app::Replay&) {});
  pm::app::ReplayViewer viewer(*game, recorder, [](const std::filesystem::path& dir) {
    pm::app::RuntimeOptions options;
    options.data_dir = dir;
    return pm::app::make_engine(options);
  });
  pm::app::AutoplayOptions o;
  o.plays = plays;
  o.rig = pm::app::RigMode::fair;
  o.quiet = true;
  std::ostringstream out;
  pm::app::autoplay(*game, o, out);
  double start_seconds = 0, frame_seconds = 0, longest_wait_frame = 0;
  int starts = 0, frames = 0, wait_frames = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    viewer.watch_again();
    while (viewer.showing() && !viewer.stage()) {
      const auto w0 = Clock::now();
      viewer.advance(1.0f / 60);
      longest_wait_frame = std::max(longest_wait_frame, std::chrono::duration<double>(Clock::now() - w0).count());
      ++wait_frames;
    }
    start_seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    ++starts;
    if (!viewer.showing()) return state.SkipWithError(viewer.trouble().c_str());
    state.PauseTiming();
    for (int i = 0; i < 60 * 60 && viewer.showing(); ++i) {
      const auto f0 = Clock::now();
      viewer.advance(1.0f / 60);
      frame_seconds += std::chrono::duration<double>(Clock::now() - f0).count();
      ++frames;
    }
    if (!viewer.trouble().empty()) return state.SkipWithError(viewer.trouble().c_str());
    state.ResumeTiming();
  }
  state.counters["start_ms"] = start_seconds / starts * 1000;
  state.counters["start_ms_per_play_before"] = plays > 1 ? start_seconds / starts * 1000 / (plays - 1) : 0;
  state.counters["wait_frames"] = static_cast<double>(wait_frames) / starts;
  state.counters["longest_wait_frame_ms"] = longest_wait_frame * 1000;
  state.counters["shown_frame_ms"] = frames ? frame_seconds / frames * 1000 : 0;
  state.counters["shown_frame_to_budget"] = frames ? frame_seconds / frames * 60 : 0;
  state.counters["shown_s"] = frames / 60.0 / starts;
}
BENCHMARK(BM_WatchAgain)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);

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
