// `purumochi odds`: the measured odds of every machine. Natural plays (the
// machines' own rig draws) made as a player makes them, aim a little off
// (noise:0.2), long visits, then per machine the win rate with its 95%
// interval, the coins a prize costs and the rate of each rank.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>

#include "app/runtime.h"

namespace pm::app {

struct OddsOptions {
  int plays = 1000;          // per machine
  std::uint64_t seed = 7;
  int visit = 50;            // plays before the machine is entered afresh
  RuntimeOptions runtime;    // resources, config
};

// Prints the table (Markdown) to `out`; 0, or 1 when a run went wrong.
int print_odds(const OddsOptions& options, std::ostream& out);

}  // namespace pm::app
