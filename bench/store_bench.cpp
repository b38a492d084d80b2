// The settings store: a durable save of one 600-character text, and a read.
// The save's per-iteration median and p99 are reported as counters (in µs),
// since a save's cost is dominated by fsync and its tail matters.
//
// The store lives under $TMPDIR (or /tmp); point TMPDIR at the disk of interest.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/settings_store.h"

namespace {

namespace fs = std::filesystem;

struct BenchDir {
  fs::path path;
  BenchDir() {
    std::string pattern = (fs::temp_directory_path() / "store_bench_XXXXXX").string();
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~BenchDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  const auto at = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
  return v[at];
}

void BM_StoreSaveText(benchmark::State& state) {
  BenchDir dir;
  if (dir.path.empty()) return state.SkipWithError("no temporary directory");
  auto store = pm::SettingsStore::open(dir.path / "settings.db");
  std::string text(600, 'a');
  std::vector<double> micros;
  micros.reserve(100000);
  std::size_t i = 0;
  for (auto _ : state) {
    text[i++ % text.size()] ^= 1;  // a real change each time
    const auto t0 = std::chrono::steady_clock::now();
    store->set_text("A", text);
    std::string error;
    if (!store->save(&error)) return state.SkipWithError(error.c_str());
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["median_us"] = percentile(micros, 0.50);
  state.counters["p99_us"] = percentile(micros, 0.99);
}
BENCHMARK(BM_StoreSaveText)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_StoreReadText(benchmark::State& state) {
  BenchDir dir;
  if (dir.path.empty()) return state.SkipWithError("no temporary directory");
  auto store = pm::SettingsStore::open(dir.path / "settings.db");
  store->set_text("A", std::string(600, 'a'));
  for (int k = 0; k < 50; ++k) store->set_int("k" + std::to_string(k), k);  // a realistic number of keys
  if (!store->save()) return state.SkipWithError("save failed");
  for (auto _ : state) benchmark::DoNotOptimize(store->get_text("A", ""));
}
BENCHMARK(BM_StoreReadText);

}  // namespace
