// `purumochi check-scenes`: every authored scene built and run for a frame.
#include <CLI/CLI.hpp>
#include <memory>

#include "app/command_line.h"
#include "app/command_options.h"
#include "app/session.h"

namespace pm::app {

CommandRun add_check_scenes_command(CLI::App& cmd) {
  auto options = std::make_shared<EngineOptions>();
  add_resources_option(cmd, *options);
  add_verbose_option(cmd, *options);
  return [options](std::ostream& out, std::ostream&) {
    return check_scenes(options->runtime.resources, out, options->runtime.echo_log);
  };
}

}  // namespace pm::app
