// The local account backend: one log-in against a file holding one account,
// from the request to its completion. Nearly all of it is the Argon2id check
// of the password; the rest is the session write. Median and p99 are
// reported as counters (in µs).
//
// BM_FailedLogInKnownOrUnknownName: a wrong password for a name that exists
// and any password for a name nobody has, 30 of each taken in turn, from the
// request to its completion. They should cost the same (ratio within 10%),
// or the time would tell which names exist.
//
// The file lives under $TMPDIR (or /tmp); point TMPDIR at the disk of interest.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/runtime.h"
#include "bench_util.h"
#include "backends/accounts.h"

namespace {

// A backend on a new file in DIR holding one account, "mochi"; ERROR is what
// its last reply said (empty when it succeeded).
std::unique_ptr<pm::AccountBackend> one_account(const pm::app::TempDir& dir, std::function<pm::DateTime()> clock,
                                                std::string& error) {
  pm::LocalAccountsSetup setup;
  setup.file = dir.path() / "accounts.sqlite3";
  setup.clock = std::move(clock);
  setup.complete_on_next_poll = true;  // each poll waits for the request before it
  auto accounts = pm::make_local_accounts(std::move(setup));
  accounts->sign_up({"mochi", "kinako-mochi-2026"},
                    [&error](const std::optional<pm::AccountError>& e) { error = e ? e->message : ""; });
  accounts->poll();
  return accounts;
}

void BM_AccountLogIn(benchmark::State& state) {
  pm::app::TempDir dir;
  const pm::DateTime now = *pm::DateTime::from_civil({2026, 1, 1, 12, 0, 0, 0});
  std::string error;
  auto accounts = one_account(dir, [now] { return now; }, error);
  if (!error.empty()) return state.SkipWithError(error.c_str());
  auto done = [&](const std::optional<pm::AccountError>& e) { error = e ? e->message : ""; };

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

void BM_FailedLogInKnownOrUnknownName(benchmark::State& state) {
  constexpr int kTries = 30;
  pm::app::TempDir dir;
  // Each try 16 minutes after the last: no lock-out ever holds a try up.
  auto now = std::make_shared<pm::DateTime>(*pm::DateTime::from_civil({2026, 1, 1, 12, 0, 0, 0}));
  std::string error;
  auto accounts = one_account(dir, [now] { return *now; }, error);
  if (!error.empty()) return state.SkipWithError(error.c_str());
  auto done = [&](const std::optional<pm::AccountError>& e) { error = e ? e->message : ""; };
  // The first log-in of a run may set things up: not measured.
  accounts->log_in("mochi", "warm-up", done);
  accounts->poll();

  auto fail_once = [&](const std::string& name, pm::bench::Samples& samples) {
    *now = now->plus({16 * 60 * pm::TimeSpan::kSecond});
    samples.start();
    accounts->log_in(name, "not-the-password", done);
    accounts->poll();
    samples.stop();
    return error == "ユーザー名またはパスワードが違います";
  };
  for (auto _ : state) {
    pm::bench::Samples wrong, unknown;
    for (int i = 0; i < kTries; ++i) {
      // Which goes first alternates, so that neither always follows the other.
      const bool ok = i % 2 == 0 ? fail_once("mochi", wrong) && fail_once("nobody-" + std::to_string(i), unknown)
                                 : fail_once("nobody-" + std::to_string(i), unknown) && fail_once("mochi", wrong);
      if (!ok) return state.SkipWithError(("unexpected answer: " + error).c_str());
    }
    const double a = wrong.percentile(0.5), b = unknown.percentile(0.5);
    state.counters["wrong_password_median_us"] = a;
    state.counters["unknown_name_median_us"] = b;
    state.counters["ratio"] = a / b;
  }
}
BENCHMARK(BM_FailedLogInKnownOrUnknownName)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
