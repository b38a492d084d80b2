// `purumochi autoplay`: real plays on one machine, headless, on a fresh store.
#include <CLI/CLI.hpp>
#include <climits>
#include <fstream>
#include <map>
#include <memory>
#include <optional>

#include "app/autoplay.h"
#include "app/command_line.h"
#include "app/command_options.h"
#include "app/replay_recorder.h"
#include "data/catalogue.h"

namespace pm::app {

namespace {

// What the command line fills in and the run then reads. The option callbacks and the returned
// runner share one instance.
struct Autoplay {
  EngineOptions engine;
  AutoplayOptions play;
  std::string record;  // a replay file of the visits, when set
};

// Returns 1 for errors, stuck plays, misplaced bodies or a replay that cannot be written. Plays
// that win nothing do not count as failure.
int autoplay(Autoplay& a, std::ostream& out, std::ostream& err) {
  // Declared before the engine so that it is destroyed after it: the data directory outlasts
  // everything that may have files open there.
  TempDir temp;  // never the player's own progress
  a.engine.runtime.data_dir = temp.path();
  // One seed drives both the engine and, through a.play, the choices of the plays.
  a.engine.runtime.seed = a.play.seed;
  auto engine = make_engine(a.engine.runtime);
  std::string replays;
  std::optional<ReplayRecorder> recorder;
  // The callback appends to `replays`, which is declared first so that it outlives the recorder.
  if (!a.record.empty()) recorder.emplace(*engine, [&replays](const Replay& r) { replays += write_replay(r); });
  auto totals = app::autoplay(*engine, a.play, out);
  const bool failed = totals.errors || totals.escaped || totals.sunk || totals.non_finite || totals.stuck;
  if (!recorder) return failed ? 1 : 0;
  // Finishing comes before the write, so that a replay handed over only now is still in the text.
  // The file is written even when the plays failed.
  recorder->finish();
  std::ofstream file(a.record, std::ios::binary | std::ios::trunc);
  file << replays;
  // Closing flushes the buffer, so the test below also catches a write that fails late, such as on
  // a full disk, as well as a file that never opened.
  file.close();
  if (!file) {
    err << "purumochi autoplay: cannot write the replay " << a.record << "\n";
    return 1;
  }
  return failed ? 1 : 0;
}

}  // namespace

CommandRun add_autoplay_command(CLI::App& cmd) {
  // Shared ownership is needed because parsing and the run happen after this function returns; the
  // options bind to fields of this object and the returned runner keeps it alive.
  auto a = std::make_shared<Autoplay>();
  const int machines = data::stage_count();
  cmd.add_option("--stage", a->play.stage, "the machine, 1 to " + std::to_string(machines))
      ->required()
      ->type_name("N")
      ->check(whole_number(1, machines));
  cmd.add_option("--plays", a->play.plays, "how many plays, 1 to 100000")
      ->required()
      ->type_name("K")
      ->check(whole_number(1, 100000));
  cmd.add_option("--seed", a->play.seed, "the random seed (default 1)")->type_name("S")->check(whole_number(0, INT_MAX));
  // Static, so the callback and the validator can use it without a capture after this function has
  // returned.
  static const std::map<std::string, RigMode> kRigs{
      {"natural", RigMode::natural}, {"fair", RigMode::fair}, {"rigged", RigMode::rigged}};
  cmd.add_option_function<std::string>(
         "--rig", [a](const std::string& v) { a->play.rig = kRigs.at(v); }, "natural (default), fair or rigged")
      ->type_name("MODE")
      ->check(CLI::Validator(
          [](const std::string& v) {
            // Unknown names are refused here before the callback runs, so its kRigs.at(v) does not
            // throw.
            return kRigs.contains(v) ? std::string() : "expects natural, fair or rigged, got '" + v + "'";
          },
          "", ""));
  // --aim and --target are read as autoplay itself reads them.
  for (const char* name : {"--aim", "--target"}) {
    const std::string option = name;
    // The returned message can be ignored because the check below has already parsed the same text
    // without complaint.
    cmd.add_option_function<std::string>(
           option, [a, option](const std::string& v) { parse_autoplay_option(option, v, a->play); },
           option == "--aim" ? "exact (default), noise:SIGMA (a Gaussian error per axis, world units) or random"
                             : "any (default), prize or top (the highest rank in reach)")
        ->type_name(option == "--aim" ? "AIM" : "TARGET")
        ->check(CLI::Validator(
            [option](const std::string& v) {
              // Parsing into a scratch object lets the check report a bad value without touching
              // the real options.
              AutoplayOptions scratch;
              return parse_autoplay_option(option, v, scratch);
            },
            "", ""));
  }
  cmd.add_option("--visit", a->play.visit, "plays per visit before the machine is entered afresh (default 10)")
      ->type_name("N")
      ->check(whole_number(1, 100000));
  cmd.add_flag("--no-slip", a->play.no_slip,
               "a rigged grip never gives way: only the arms opening at the top of the lift keep its catch out");
  cmd.add_flag("--quiet", a->play.quiet, "print only the totals");
  cmd.add_option("--record", a->record, "write a replay of the visits to FILE")->type_name("FILE");
  cmd.add_flag("--json", a->play.json, "print the totals as one JSON object");
  add_config_option(cmd, a->engine);
  add_resources_option(cmd, a->engine);
  add_verbose_option(cmd, a->engine);
  return [a](std::ostream& out, std::ostream& err) { return autoplay(*a, out, err); };
}

}  // namespace pm::app
