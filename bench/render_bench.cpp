// Drawing frames at the reference canvas size, 720 x 1280, offscreen, each
// against its floor built in the same run: the same triangles in one draw with
// a flat shader plus flat UI quads (render/render_floor.h). Frame and floor
// take turns, so both see the same load on a shared machine; each benchmark
// prints both medians and their ratio. The floor draws with a depth buffer,
// as the scene does; `depthless_ratio` is against the same floor drawn
// without one (its depth test then passes everything), as it was first
// measured.
//
// - BM_RenderFrame: a machine-sized frame (cabinet with glass, 72 capsule
//   prizes, a claw and a full overlay) from bench/data.
// - BM_StageFrame/N: the real machine scene of stage N as the player sees it
//   after paying, front view; BM_StageSideFrame/N the same from the side.
//   Nothing moves between these frames, so the renderer may keep the scene
//   it drew: they measure a machine at rest.
// - BM_StageMovingFrame/N: the front view turning by a hair every frame, so
//   every frame draws the whole scene again (the view turning to the side).
// - BM_StageClawFrame/N: a play paid for and みぎ held: the claw travels
//   across the machine, one game frame (not timed) before each frame drawn.
//   The renderer draws again only where the claw, its cable, beam and spot
//   were and are (and whatever else moves: stage 3's turning stage).
// - BM_StagePlayFrame/N: every frame of one whole play as a player makes it
//   (bench/play_inputs.h), 12 s in all. Besides the median it prints the 90th
//   percentile frame (`p90_us`) against the floor's median (`p90_ratio`).
// Each prints `redrawn`, the share of the scene's pixels drawn again per frame.
// On a machine without a GPU this measures Mesa's software renderer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>

#include "app/backends_setup.h"
#include "app/runtime.h"
#include "bench_util.h"
#include "data/catalogue.h"
#include "data/coins.h"
#include "engine/engine.h"
#include "play_inputs.h"
#include "render/offscreen.h"
#include "render/render_floor.h"
#include "render/render_model.h"
#include "ui/engine_types.h"
#include "ui/ui.h"
#include "content/register.h"

namespace {

std::unique_ptr<pm::Engine> synthetic_engine() {
  pm::Registry registry;
  pm::register_engine_types(registry);
  pm::EngineSetup setup;
  setup.resources = PURUMOCHI_BENCH_DIR "/data";
  pm::app::add_backends(setup);
  auto engine = std::make_unique<pm::Engine>(std::move(registry), std::move(setup));
  if (!engine->load_scene_now("render_machine").empty()) return nullptr;
  // 72 capsules in a loose pile, eight by nine, three layers.
  const pm::Color colours[] = {{1, 0.55f, 0.6f, 1}, {0.55f, 0.8f, 1, 1}, {1, 0.9f, 0.45f, 1}, {0.6f, 0.95f, 0.6f, 1}};
  for (int i = 0; i < 72; ++i) {
    pm::GameObject* o = engine->create_object("ball" + std::to_string(i + 1));
    o->set_local_position({-1.6f + 0.45f * static_cast<float>(i % 8), 0.35f + 0.5f * static_cast<float>(i / 24),
                           -1.6f + 0.4f * static_cast<float>((i / 8) % 3 * 3 + i % 3)});
    o->set_local_angles({static_cast<float>(i * 37 % 360), static_cast<float>(i * 53 % 360), 0});
    auto* mesh = static_cast<pm::MeshRenderer*>(engine->add_component(*o, "MeshRenderer"));
    mesh->shape = pm::MeshShape::capsule;
    mesh->size = {0.4f, 0.55f, 0.4f};
    mesh->color = colours[i % 4];
  }
  engine->run_frame(1.0f / 60);
  return engine;
}

// Frame and floor in turns; the figures are per frame drawn and waited for.
// `between` changes the scene before each frame, outside the timing.
void frame_against_floor(benchmark::State& state, pm::Engine& engine, const std::function<void()>& between = {}) {
  std::string error;
  auto renderer = pm::OffscreenRenderer::open({720, 1280}, engine.log(), error);
  if (!renderer) return state.SkipWithError(error.c_str());
  pm::content::add_pictures(renderer->pictures());
  auto floor = renderer->make_floor(engine, error);
  if (!floor) return state.SkipWithError(error.c_str());
  renderer->render(engine, false);  // pictures and texts become textures once
  renderer->render_floor(*floor);
  renderer->finish();
  pm::bench::Samples frames, floors, depthless;
  double redrawn = 0;
  for (auto _ : state) {
    if (between) {
      state.PauseTiming();
      between();
      state.ResumeTiming();
    }
    frames.start();
    renderer->render(engine, false);
    renderer->finish();
    frames.stop();
    redrawn += static_cast<double>(renderer->scene_pixels_drawn()) / (720.0 * 1280.0);
    floors.start();
    renderer->render_floor(*floor);
    renderer->finish();
    floors.stop();
    depthless.start();
    renderer->render_floor(*floor, false);
    renderer->finish();
    depthless.stop();
  }
  state.SetLabel(renderer->description());
  const double frame = pm::bench::percentile(frames.micros(), 0.5), base = pm::bench::percentile(floors.micros(), 0.5);
  state.counters["median_us"] = frame;
  state.counters["p99_us"] = pm::bench::percentile(frames.micros(), 0.99);
  const double p90 = pm::bench::percentile(frames.micros(), 0.9);
  state.counters["p90_us"] = p90;
  state.counters["p90_ratio"] = base > 0 ? p90 / base : 0;
  state.counters["floor_median_us"] = base;
  state.counters["ratio"] = base > 0 ? frame / base : 0;
  const double flat = pm::bench::percentile(depthless.micros(), 0.5);
  state.counters["depthless_ratio"] = flat > 0 ? frame / flat : 0;
  state.counters["triangles"] = floor->triangles();
  state.counters["redrawn"] = state.iterations() ? redrawn / static_cast<double>(state.iterations()) : 0;
}

void BM_RenderFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto engine = synthetic_engine();
  if (!engine) return state.SkipWithError("the benchmark scene did not build");
  frame_against_floor(state, *engine);
}

enum class Motion { none, view_turning, claw_travelling, whole_play };

// A machine just paid for, the claw at home; `side` turns the view to the
// side; `motion` says what changes from one frame to the next.
void stage_frame(benchmark::State& state, bool side, Motion motion = Motion::none) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  pm::app::TempDir dir;
  pm::app::RuntimeOptions options;
  options.data_dir = dir.path();
  auto engine = pm::app::make_engine(options);
  const std::string scene = "stage" + std::to_string(state.range(0)) + "_n";
  engine->set_screen_size({720, 1280});
  engine->set_canvas_size({720, 1280});
  if (!pm::app::boot(*engine).empty() || !engine->load_scene_now(scene).empty())
    return state.SkipWithError("the stage did not load");
  for (int i = 0; i < 30; ++i) engine->run_frame(1.0f / 60);
  if (motion == Motion::claw_travelling || motion == Motion::whole_play) {
    // The pile at rest, as it is by the time a player has chosen where to
    // aim (its bodies sleep after 2 s still), and coins to pay with.
    for (int i = 0; i < 150; ++i) engine->run_frame(1.0f / 60);
    pm::data::Coins::set(*engine, 100);
    if (motion == Motion::claw_travelling) {
      // Paid for and みぎ held from here on: the claw sets off.
      pm::bench::play_inputs(*engine, 0);
      for (int i = 0; i < 30; ++i) engine->run_frame(1.0f / 60);
    }
  } else if (pm::GameObject* start = engine->find("StartPanel")) {
    start->set_active(false);
  }
  engine->run_frame(1.0f / 60);
  // As the side button leaves it; no frame runs while drawing, so it stays.
  pm::GameObject* pivot = engine->find("ViewPivot");
  if (side && pivot) pivot->set_local_angles({0, -90, 0});
  int turn = 0;
  std::function<void()> between;
  if (motion == Motion::view_turning && pivot)
    between = [pivot, &turn] { pivot->set_local_angles({0, (++turn % 2) * 0.01f, 0}); };
  if (motion == Motion::claw_travelling) between = [&engine] { engine->run_frame(1.0f / 60); };
  if (motion == Motion::whole_play)
    between = [&engine, &turn] {
      pm::bench::play_inputs(*engine, turn++);
      engine->run_frame(1.0f / 60);
    };
  frame_against_floor(state, *engine, between);
}
void BM_StageFrame(benchmark::State& state) { stage_frame(state, false); }
void BM_StageSideFrame(benchmark::State& state) { stage_frame(state, true); }
void BM_StageMovingFrame(benchmark::State& state) { stage_frame(state, false, Motion::view_turning); }
void BM_StageClawFrame(benchmark::State& state) { stage_frame(state, false, Motion::claw_travelling); }
void BM_StagePlayFrame(benchmark::State& state) { stage_frame(state, false, Motion::whole_play); }

BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->Iterations(150);
BENCHMARK(BM_StageFrame)->DenseRange(1, pm::data::stage_count())->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_StageSideFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_StageMovingFrame)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_StageClawFrame)->DenseRange(1, pm::data::stage_count())->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_StagePlayFrame)->DenseRange(1, pm::data::stage_count())->Unit(benchmark::kMillisecond)->Iterations(720);

}  // namespace
