// A machine at play, headless: the frame cost of "stage1_n" while the claw
// travels, drops into the pile, grabs, lifts and carries home (every frame of
// whole plays, one after another), against a bare Bullet world built from
// the same loaded scene and stepped the same way, with the claw moved along
// the same path; and how many simulated seconds of real plays autoplay gets
// through per wall-clock second, with the worst frame of its plays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <sstream>

#include "app/autoplay.h"
#include "app/runtime.h"
#include "bench_util.h"
#include "play_inputs.h"
#include "data/catalogue.h"
#include "data/coins.h"
#include "engine/engine.h"
#include "physics/bare_world.h"
#include "physics/physics_world.h"
#include "ui/ui.h"

namespace {

constexpr float kFrame = 1.0f / 60;

std::unique_ptr<pm::Engine> machine_engine(pm::app::TempDir& dir, const char* scene) {
  pm::app::RuntimeOptions options;
  options.data_dir = dir.path();
  auto engine = pm::app::make_engine(options);
  if (!pm::app::boot(*engine).empty() || !engine->load_scene_now(scene).empty()) return nullptr;
  for (int i = 0; i < 30; ++i) engine->run_frame(kFrame);
  pm::data::Coins::set(*engine, 1e6);
  return engine;
}

// Frames of whole plays, each timed in the engine and then in the bare
// world. Prints both medians and p99s, their ratio and the worst engine frame,
// by the wall clock and in the thread's CPU time (the figure to read on a
// shared machine: the wall clock's worst is a frame the scheduler paused).
void BM_MachineFrameAgainstBareBullet(benchmark::State& state) {
  pm::app::TempDir dir;
  auto engine = machine_engine(dir, "stage1_n");
  if (!engine) return state.SkipWithError("stage1_n did not load");
  pm::BareWorld bare(*engine);
  pm::GameObject* start_panel = engine->find("StartPanel");
  int frame_in_play = 0;
  pm::bench::Samples machine, floor;
  double worst_cpu = 0;
  double awake_machine = 0, awake_bare = 0;
  for (auto _ : state) {
    // The player's inputs and the claw's place handed to the bare world are not timed.
    state.PauseTiming();
    pm::bench::play_inputs(*engine, frame_in_play);
    ++frame_in_play;
    if (frame_in_play > 240 && start_panel && start_panel->shown()) frame_in_play = 0;
    state.ResumeTiming();
    const double cpu0 = pm::bench::thread_cpu_micros();
    machine.start();
    engine->run_frame(kFrame);
    machine.stop();
    worst_cpu = std::max(worst_cpu, pm::bench::thread_cpu_micros() - cpu0);
    state.PauseTiming();
    bare.follow_kinematic();
    floor.start();
    bare.step();
    floor.stop();
    awake_machine += engine->physics().stats().awake;
    awake_bare += bare.awake();
    state.ResumeTiming();
  }
  if (!engine->take_errors().empty()) state.SkipWithError("component errors during the run");
  const double m = machine.percentile(0.5), f = floor.percentile(0.5);
  state.counters["machine_median_us"] = m;
  state.counters["machine_p99_us"] = machine.percentile(0.99);
  state.counters["machine_worst_us"] = machine.percentile(1.0);
  state.counters["machine_worst_cpu_us"] = worst_cpu;
  state.counters["bare_median_us"] = f;
  state.counters["bare_p99_us"] = floor.percentile(0.99);
  state.counters["ratio_median"] = f > 0 ? m / f : 0;
  state.counters["bodies"] = bare.bodies();
  // Bodies awake on average in each: the two worlds should do the same work.
  state.counters["awake_machine"] = awake_machine / static_cast<double>(state.iterations());
  state.counters["awake_bare"] = awake_bare / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MachineFrameAgainstBareBullet)->Unit(benchmark::kMicrosecond)->Iterations(6000);

// Autoplay's pace: simulated seconds of fair plays per wall second, per
// stage, and the worst frame of all its plays.
void BM_AutoplaySpeed(benchmark::State& state) {
  double simulated = 0, wall = 0, worst = 0;
  for (auto _ : state) {
    pm::app::TempDir dir;
    pm::app::RuntimeOptions options;
    options.data_dir = dir.path();
    auto engine = pm::app::make_engine(options);
    pm::app::AutoplayOptions play;
    play.stage = static_cast<int>(state.range(0));
    play.plays = 10;
    play.rig = pm::app::RigMode::fair;
    play.target = pm::app::TargetMode::prize;
    play.quiet = true;
    std::ostringstream out;
    auto totals = pm::app::autoplay(*engine, play, out);
    simulated += totals.simulated_seconds;
    wall += totals.wall_seconds;
    worst = std::max(worst, totals.worst_frame_ms);
  }
  state.counters["times_real_time"] = wall > 0 ? simulated / wall : 0;
  state.counters["worst_frame_ms"] = worst;
}
BENCHMARK(BM_AutoplaySpeed)->DenseRange(1, pm::data::stage_count())->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
