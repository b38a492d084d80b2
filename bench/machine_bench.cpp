// A machine at play, headless: the frame cost of "stage1_n" while the claw
// travels, drops into the pile, grabs, lifts and carries home (every frame of
// whole plays, one after another), and how many simulated seconds of real
// plays autoplay gets through per wall-clock second.
#include <benchmark/benchmark.h>

#include <sstream>

#include "app/autoplay.h"
#include "app/runtime.h"
#include "bench_util.h"
#include "data/coins.h"
#include "ui/ui.h"

namespace {

constexpr float kFrame = 1.0f / 60;

std::unique_ptr<pm::Engine> machine_engine(pm::app::TempDir& dir) {
  pm::app::RuntimeOptions options;
  options.data_dir = dir.path();
  auto engine = pm::app::make_engine(options);
  if (!pm::app::boot(*engine).empty() || !engine->load_scene_now("stage1_n").empty()) return nullptr;
  for (int i = 0; i < 30; ++i) engine->run_frame(kFrame);
  pm::data::Coins::set(1e6);
  return engine;
}

pm::Button* button(pm::Engine& engine, const char* name) {
  pm::GameObject* o = engine.find(name);
  return o ? o->get<pm::Button>() : nullptr;
}

// Frames of whole plays: pay, hold right 1.5 s and back 2 s (the claw ends over
// the middle of the pile), then the drop, grab, lift and the way home.
void BM_MachineFrameDuringPlays(benchmark::State& state) {
  pm::app::TempDir dir;
  auto engine = machine_engine(dir);
  if (!engine) return state.SkipWithError("stage1_n did not load");
  pm::GameObject* start_panel = engine->find("StartPanel");
  int frame_in_play = 0;
  pm::bench::Samples samples;
  for (auto _ : state) {
    // The player's inputs between frames are not timed.
    state.PauseTiming();
    if (frame_in_play == 0) {
      if (auto* pay = button(*engine, "PayButton")) pay->pointer_down(), pay->pointer_up(true);
      if (auto* right = button(*engine, "RightButton")) right->pointer_down();
    } else if (frame_in_play == 90) {
      if (auto* right = button(*engine, "RightButton")) right->pointer_up(true);
      if (auto* back = button(*engine, "BackButton")) back->pointer_down();
    } else if (frame_in_play == 210) {
      if (auto* back = button(*engine, "BackButton")) back->pointer_up(true);
    }
    ++frame_in_play;
    if (frame_in_play > 240 && start_panel && start_panel->shown()) frame_in_play = 0;
    state.ResumeTiming();
    samples.start();
    engine->run_frame(kFrame);
    samples.stop();
  }
  if (!engine->take_errors().empty()) state.SkipWithError("component errors during the run");
  samples.report(state);
}
BENCHMARK(BM_MachineFrameDuringPlays)->Unit(benchmark::kMicrosecond)->Iterations(6000);

// Autoplay's pace: simulated seconds of fair plays per wall second, per stage.
void BM_AutoplaySpeed(benchmark::State& state) {
  double simulated = 0, wall = 0;
  for (auto _ : state) {
    pm::app::TempDir dir;
    pm::app::RuntimeOptions options;
    options.data_dir = dir.path();
    auto engine = pm::app::make_engine(options);
    pm::app::AutoplayOptions play;
    play.stage = static_cast<int>(state.range(0));
    play.plays = 10;
    play.rig = pm::app::RigMode::fair;
    play.quiet = true;
    std::ostringstream out;
    auto totals = pm::app::autoplay(*engine, play, out);
    simulated += totals.simulated_seconds;
    wall += totals.wall_seconds;
  }
  state.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0;
}
BENCHMARK(BM_AutoplaySpeed)->DenseRange(1, 5)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
