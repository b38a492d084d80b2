// Drawing a machine-sized frame at the reference canvas size, 720 x 1280,
// offscreen: a cabinet with glass, 72 capsule prizes, a claw and a full
// overlay. On a machine without a GPU this measures Mesa's software renderer.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/runtime.h"
#include "bench_util.h"
#include "render/offscreen.h"
#include "render/render_model.h"
#include "ui/engine_types.h"
#include "ui/ui.h"

namespace {

std::unique_ptr<pm::Engine> machine_engine() {
  pm::Registry registry;
  pm::register_engine_types(registry);
  pm::EngineSetup setup;
  setup.resources = PURUMOCHI_BENCH_DIR "/data";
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

void frame(benchmark::State& state, bool read_back) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto engine = machine_engine();
  if (!engine) return state.SkipWithError("the benchmark scene did not build");
  std::string error;
  auto renderer = pm::OffscreenRenderer::open({720, 1280}, engine->log(), error);
  if (!renderer) return state.SkipWithError(error.c_str());
  renderer->render(*engine);  // pictures and texts become textures once
  pm::bench::Samples samples;
  for (auto _ : state) {
    samples.start();
    renderer->render(*engine, read_back);
    renderer->finish();
    samples.stop();
  }
  state.SetLabel(renderer->description());
  samples.report(state);
}

void BM_MachineFrame720x1280(benchmark::State& state) { frame(state, false); }
void BM_MachineFrameWithReadBack(benchmark::State& state) { frame(state, true); }
BENCHMARK(BM_MachineFrame720x1280)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_MachineFrameWithReadBack)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
