// What verifying players' replays costs the game server: ten fair plays of
// each machine recorded as a player's window would, then verified as the
// queue does it, by purumochi-verify in a process of its own (its CPU, start
// and all, as the server is charged for it), and in-process for comparison.
// From the process's CPU: the CPU per play and the replays one core verifies
// a second, for the whole visit and for the replay a game sends for its wins
// (the visit cut after its last win).
#include <benchmark/benchmark.h>

#include <chrono>

#include "../../tests/support/recorded_visit.h"
#include "app/replay.h"
#include "app/runtime.h"
#include "app/win_check.h"
#include "app/win_replay.h"
#include "server/replay_queue.h"

namespace {

constexpr int kPlays = 10;

pm::app::Replay record(int stage) { return pm::test::recorded_visit(stage, kPlays, pm::app::RigMode::fair); }

void verify_in_process(benchmark::State& state, const std::string& text, int plays) {
  pm::server::ProcessVerifier verifier(PURUMOCHI_VERIFY, std::chrono::seconds(60));
  double cpu_ms = 0;
  int runs = 0, wins = 0;
  for (auto _ : state) {
    const pm::server::VerifyOutcome o = verifier.verify(text);
    if (o.kind != pm::server::VerifyOutcome::Kind::verified) return state.SkipWithError(o.reason.c_str());
    cpu_ms += o.cpu_ms;
    wins = o.wins;
    ++runs;
  }
  const double per_replay = cpu_ms / runs;
  state.counters["plays"] = plays;
  state.counters["wins"] = wins;
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["cpu_ms_per_play"] = per_replay / plays;
  state.counters["replays_per_core_s"] = per_replay > 0 ? 1000 / per_replay : 0;
}

void BM_VerifyVisit(benchmark::State& state) {
  const pm::app::Replay visit = record(static_cast<int>(state.range(0)));
  verify_in_process(state, pm::app::write_replay(visit), static_cast<int>(visit.plays.size()));
}
BENCHMARK(BM_VerifyVisit)->DenseRange(1, 5)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VerifyWinReplay(benchmark::State& state) {
  const auto wins = pm::app::cut_to_wins(record(static_cast<int>(state.range(0))));
  if (!wins) {
    for (auto _ : state) {
    }
    return state.SkipWithError("no win in ten plays");
  }
  verify_in_process(state, pm::app::write_replay(*wins), static_cast<int>(wins->plays.size()));
}
BENCHMARK(BM_VerifyWinReplay)->DenseRange(1, 5)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same check without a process: what starting one adds.
void BM_VerifyVisitInProcess(benchmark::State& state) {
  const pm::app::Replay visit = record(static_cast<int>(state.range(0)));
  const std::string text = pm::app::write_replay(visit);
  double seconds = 0;
  int runs = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const pm::app::WinCheck w = pm::app::check_wins(text, pm::app::default_resources());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
    if (!w.verified) return state.SkipWithError(w.reason.c_str());
  }
  state.counters["ms_per_play"] = seconds * 1000 / runs / static_cast<double>(visit.plays.size());
}
BENCHMARK(BM_VerifyVisitInProcess)->DenseRange(1, 5)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
