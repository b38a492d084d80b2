// `purumochi sounds --render DIR`: every clip and the scripted mixes, as WAV
// files and one line of levels each (app/sound_report.h).
#include <CLI/CLI.hpp>
#include <memory>

#include "app/command_line.h"
#include "app/command_options.h"
#include "app/sound_report.h"
#include "engine/text_format.h"

namespace pm::app {

namespace {
struct Sounds {
  EngineOptions engine;
  SoundReportOptions report;
};

// Both ends are allowed, so 0 and 1 pass and 1.5 is refused. A NaN would fail both comparisons and
// be refused too.
const CLI::Validator kVolume(
    [](const std::string& v) {
      auto x = parse_float(v);
      if (x && *x >= 0 && *x <= 1) return std::string();
      return "expects a volume from 0 to 1, got '" + v + "'";
    },
    "", "");
}  // namespace

// Of the engine options only --resources is offered; the rest of `runtime` keeps its defaults.
CommandRun add_sounds_command(CLI::App& cmd) {
  auto o = std::make_shared<Sounds>();
  cmd.add_option("--render", o->report.dir, "the directory the WAV files go to (made when missing)")
      ->type_name("DIR")
      ->required();
  cmd.add_option("--master", o->report.master, "the master volume, 0 to 1 (default 1)")
      ->type_name("V")
      ->check(kVolume);
  cmd.add_option("--rate", o->report.rate, "the sample rate, 8000 to 192000 (default 48000)")
      ->type_name("HZ")
      ->check(whole_number(8000, 192000));
  add_resources_option(cmd, o->engine);
  return [o](std::ostream& out, std::ostream& err) {
    // Copied when the command runs, not when it is set up: --resources is written into `engine`
    // during the parse, so an earlier copy would miss it.
    o->report.runtime = o->engine.runtime;
    return report_sounds(o->report, out, err);
  };
}

}  // namespace pm::app
