// The tally text is built on every save and parsed on every launch.
#include <benchmark/benchmark.h>

#include "data/tally.h"

namespace {

pm::data::Tally sample_tally() {
  pm::data::Tally t;
  t.fill(-1);
  // Slots 1 to 30 get 37, 74, up to 1110, so the text mixes two- to four-digit numbers; slot 0 and
  // those past 30 keep -1.
  for (int slot = 1; slot <= 30; ++slot) t[static_cast<std::size_t>(slot)] = slot * 37;
  return t;
}

void BM_BuildTallyText(benchmark::State& state) {
  const pm::data::Tally t = sample_tally();
  for (auto _ : state) benchmark::DoNotOptimize(pm::data::build_tally_text(t));
}
BENCHMARK(BM_BuildTallyText);

void BM_ParseTallyText(benchmark::State& state) {
  // Built once outside the timed loop, so only parsing is measured.
  const std::string text = pm::data::build_tally_text(sample_tally());
  for (auto _ : state) benchmark::DoNotOptimize(pm::data::parse_tally_text(text, nullptr));
  // Read after the loop, when the iteration count is final; the total becomes a bytes-per-second
  // rate.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseTallyText);

}  // namespace
