// `purumochi odds`: the measured odds of every machine (docs/odds.md).
#include <CLI/CLI.hpp>
#include <climits>
#include <memory>

#include "app/command_line.h"
#include "app/command_options.h"
#include "app/odds.h"

namespace pm::app {

namespace {
struct Odds {
  EngineOptions engine;
  OddsOptions odds;
};
}  // namespace

// CLI11 writes into *o during the parse, after this function has returned, so the closure shares
// ownership to keep it alive until the run.
CommandRun add_odds_command(CLI::App& cmd) {
  auto o = std::make_shared<Odds>();
  cmd.add_option("--plays", o->odds.plays, "natural plays per machine, 1 to 100000 (default 1000)")
      ->type_name("N")
      ->check(whole_number(1, 100000));
  cmd.add_option("--seed", o->odds.seed, "the random seed (default 7)")->type_name("S")->check(whole_number(0, INT_MAX));
  add_config_option(cmd, o->engine);
  add_resources_option(cmd, o->engine);
  return [o](std::ostream& out, std::ostream&) {
    // Copied at run time because --config and --resources reach the engine options only during the
    // parse; a copy made in the add function would hold the defaults.
    o->odds.runtime = o->engine.runtime;
    return print_odds(o->odds, out);
  };
}

}  // namespace pm::app
