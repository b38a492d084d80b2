// Building the lobby scene and running its first frame, headless, on a real
// store: what a return from a machine costs before the player sees the lobby.
#include <benchmark/benchmark.h>

#include "app/runtime.h"
#include "bench_util.h"
#include "engine/engine.h"

namespace {

void BM_LobbyLoadAndFirstFrame(benchmark::State& state) {
  pm::app::TempDir dir;
  pm::app::RuntimeOptions options;
  options.data_dir = dir.path();
  auto engine = pm::app::make_engine(options);
  if (std::string e = pm::app::boot(*engine); !e.empty()) return state.SkipWithError(e.c_str());
  engine->run_frame(1.0f / 60);  // a later run: the coins are stored
  pm::bench::Samples samples;
  for (auto _ : state) {
    samples.start();
    if (std::string e = engine->load_scene_now(pm::app::kFirstScene); !e.empty()) return state.SkipWithError(e.c_str());
    engine->run_frame(1.0f / 60);
    samples.stop();
  }
  if (!engine->take_errors().empty()) state.SkipWithError("component errors during the run");
  samples.report(state);
}
BENCHMARK(BM_LobbyLoadAndFirstFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
