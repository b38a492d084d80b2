// The settings store: a durable save of one 600-character text, and a read.
// The save's per-iteration median and p99 are reported as counters (in µs),
// since a save's cost is dominated by fsync and its tail matters.
//
// The store lives under $TMPDIR (or /tmp); point TMPDIR at the disk of interest.
#include <benchmark/benchmark.h>

#include <string>

#include "app/runtime.h"
#include "bench_util.h"
#include "storage/settings_store.h"

namespace {

void BM_StoreSaveText(benchmark::State& state) {
  pm::app::TempDir dir;
  auto store = pm::SettingsStore::open(dir.path() / "settings.db");
  std::string text(600, 'a');
  pm::bench::Samples samples;
  std::size_t i = 0;
  for (auto _ : state) {
    text[i++ % text.size()] ^= 1;  // a real change each time
    samples.start();
    store->set_text("A", text);
    std::string error;
    if (!store->save(&error)) return state.SkipWithError(error.c_str());
    samples.stop();
  }
  samples.report(state);
}
BENCHMARK(BM_StoreSaveText)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_StoreReadText(benchmark::State& state) {
  pm::app::TempDir dir;
  auto store = pm::SettingsStore::open(dir.path() / "settings.db");
  store->set_text("A", std::string(600, 'a'));
  // A realistic number of keys.
  for (int k = 0; k < 50; ++k) store->set_int(std::string("k").append(std::to_string(k)), k);
  if (!store->save()) return state.SkipWithError("save failed");
  for (auto _ : state) benchmark::DoNotOptimize(store->get_text("A", ""));
}
BENCHMARK(BM_StoreReadText);

}  // namespace
