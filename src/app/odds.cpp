/*
 * Estimates each machine's odds by autoplaying it on an engine of its own and prints one Markdown
 * table row per stage. The play totals give the share of winning plays with its interval, the
 * coins spent per prize and the share for each rank.
 */
#include "app/odds.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "app/autoplay.h"
#include "data/catalogue.h"

namespace pm::app {

namespace {

// Wilson's 95% interval for k successes in n.
std::pair<double, double> wilson(int k, int n) {
  // No plays would mean dividing by zero; 5 wins in 10 plays give about 0.237 to 0.763.
  if (n == 0) return {0, 0};
  const double z = 1.959964, p = static_cast<double>(k) / n, z2 = z * z / n;
  const double centre = (p + z2 / 2) / (1 + z2);
  const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4.0 * n * n)) / (1 + z2);
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

std::string pct(double x) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f%%", 100 * x);
  return b;
}

}  // namespace

int print_odds(const OddsOptions& options, std::ostream& out) {
  out << "| machine | plays | a prize won | 95% interval | coins per prize | S | A | B | C | D | E |\n"
      << "|---|---|---|---|---|---|---|---|---|---|---|\n";
  int status = 0;
  for (int stage = 1; stage <= data::stage_count(); ++stage) {
    const data::Machine* machine = data::machine(stage);
    AutoplayOptions play;
    play.stage = stage;
    play.plays = options.plays;
    play.seed = options.seed;
    play.rig = RigMode::natural;
    play.aim = AimMode::noise;
    play.aim_sigma = 0.2f;
    // Where the prizes show (no capsules) a player aims at one; in a
    // capsule machine any capsule may hold one.
    play.target = machine->stocking ? TargetMode::any : TargetMode::prize;
    play.visit = options.visit;
    play.quiet = true;
    // A new directory for each stage keeps saved state from carrying over. Declared before the
    // engine, it is also destroyed after it.
    TempDir dir;
    RuntimeOptions runtime = options.runtime;
    runtime.data_dir = dir.path();
    runtime.seed = options.seed;
    auto engine = make_engine(runtime);
    std::ostringstream log;
    const AutoplayTotals t = autoplay(*engine, play, log);
    // Trouble in one machine marks the exit status but the remaining rows are still printed.
    if (t.errors || t.escaped || t.sunk || t.non_finite || t.stuck) status = 1;
    int prizes = 0;
    for (int r = 1; r <= 6; ++r) prizes += t.won[static_cast<std::size_t>(r)];
    // Counts winning plays, not prizes, since the interval needs one yes or no per play.
    const auto [lo, hi] = wilson(t.prize_plays, t.plays);
    char coins[32];
    // 100 plays at 2 coins with 25 prizes print 8.0; without a prize there is nothing to divide
    // by.
    if (prizes > 0)
      std::snprintf(coins, sizeof coins, "%.1f", static_cast<double>(t.plays) * machine->coins_per_play / prizes);
    else
      std::snprintf(coins, sizeof coins, "-");
    out << "| " << machine->title << " | " << t.plays << " | "
        << pct(t.plays ? static_cast<double>(t.prize_plays) / t.plays : 0) << " | " << pct(lo) << " to " << pct(hi)
        << " | " << coins;
    // Runs downwards to match the heading, where rank 6 is S and rank 1 is E.
    for (int r = 6; r >= 1; --r)
      out << " | " << pct(t.plays ? static_cast<double>(t.won[static_cast<std::size_t>(r)]) / t.plays : 0);
    out << " |\n";
    out.flush();
  }
  return status;
}

}  // namespace pm::app
