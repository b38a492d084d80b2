// `purumochi drive [SCRIPT ...]`: scenario scripts through the real scenes.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/command_line.h"
#include "app/command_options.h"
#include "app/driver.h"

namespace pm::app {

namespace {

struct Drive {
  EngineOptions engine;
  std::vector<std::string> scripts;
};

int drive(Drive& d, std::ostream& out, std::ostream& err) {
  std::optional<TempDir> temp;
  d.engine.runtime.data_dir = data_dir_or_temporary(d.engine, temp);
  auto engine = make_engine(d.engine.runtime);
  Driver driver(*engine, out, err);
  int code = Driver::kPassed;
  if (d.scripts.empty()) code = driver.run(std::cin, "<stdin>");
  for (const auto& file : d.scripts) {
    std::ifstream in(file);
    if (!in) {
      err << file << ": cannot be read\n";
      return Driver::kScriptError;
    }
    if (code = driver.run(in, file); code != Driver::kPassed) break;
  }
  // As the window does: progress that could not be saved is said, and fails the run.
  if (!save_at_exit(*engine, err) && code == Driver::kPassed) code = 1;
  return code;
}

}  // namespace

CommandRun add_drive_command(CLI::App& cmd) {
  auto d = std::make_shared<Drive>();
  cmd.add_option("SCRIPT", d->scripts, "scenario scripts, run in order (standard input when none)");
  add_engine_options(cmd, d->engine, "a temporary directory, removed at exit");
  return [d](std::ostream& out, std::ostream& err) { return drive(*d, out, err); };
}

}  // namespace pm::app
