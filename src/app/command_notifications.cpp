// `purumochi notifications`: the reminders scheduled in the data directory.
#include <CLI/CLI.hpp>
#include <memory>

#include "app/command_line.h"
#include "app/command_options.h"
#include "app/notifications_command.h"

namespace pm::app {

CommandRun add_notifications_command(CLI::App& cmd) {
  auto options = std::make_shared<EngineOptions>();
  add_data_dir_option(cmd, *options, "$XDG_DATA_HOME/purumochi");
  return [options](std::ostream& out, std::ostream&) {
    return list_notifications(options->data_dir.value_or(default_data_dir()), out);
  };
}

}  // namespace pm::app
