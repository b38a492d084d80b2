// The local account backend: one log-in against a file holding one account,
// from the request to its completion. Nearly all of it is the Argon2id check
// of the password; the rest is the session write. Median and p99 are
// reported as counters (in µs).
//
// The file lives under $TMPDIR (or /tmp); point TMPDIR at the disk of interest.
#include <benchmark/benchmark.h>

#include <string>

#include "app/runtime.h"
#include "bench_util.h"
#include "backends/accounts.h"

namespace {

void BM_AccountLogIn(benchmark::State& state) {
  pm::app::TempDir dir;
  pm::LocalAccountsSetup setup;
  setup.file = dir.path() / "accounts.sqlite3";
  const pm::DateTime now = *pm::DateTime::from_civil({2026, 1, 1, 12, 0, 0, 0});
  setup.clock = [now] { return now; };
  setup.complete_on_next_poll = true;  // each poll waits for the request before it
  auto accounts = pm::make_local_accounts(std::move(setup));

  std::string error;
  auto done = [&](const std::optional<pm::AccountError>& e) { error = e ? e->message : ""; };
  accounts->sign_up({"mochi", "kinako-mochi-2026"}, done);
  accounts->poll();
  if (!error.empty()) return state.SkipWithError(error.c_str());

  pm::bench::Samples samples;
  for (auto _ : state) {
    samples.start();
    accounts->log_in("mochi", "kinako-mochi-2026", done);
    accounts->poll();
    samples.stop();
    if (!error.empty()) return state.SkipWithError(error.c_str());
  }
  samples.report(state);
}
BENCHMARK(BM_AccountLogIn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
