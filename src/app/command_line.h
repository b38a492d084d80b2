// The command line: `purumochi [COMMAND] [OPTIONS]`. Each command lives in its
// own file (command_*.cpp) and adds its own options and usage; the table in
// command_table.cpp lists them. Usage errors are one line on stderr, a pointer
// to the command's --help, and exit status 2.
#pragma once

#include <functional>
#include <ostream>
#include <vector>

namespace CLI {
class App;
}

namespace pm::app {

// Runs a parsed command, printing to `out` and `err`; returns a process exit status.
using CommandRun = std::function<int(std::ostream& out, std::ostream& err)>;

struct Command {
  const char* name;
  const char* summary;  // one line, for the global usage
  // Adds the command's options and positionals to `cmd`; the returned
  // function runs it once the command line has been parsed.
  CommandRun (*add)(CLI::App& cmd);
};

// Every sub-command, in the order the usage lists them.
const std::vector<Command>& commands();

// Playing (no sub-command): its options go on the top-level app.
CommandRun add_play_command(CLI::App& app);

inline constexpr int kUsageError = 2;

// Parses argv and runs the chosen command: help and version to `out`,
// usage and runtime errors to `err`.
int run_command_line(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace pm::app
