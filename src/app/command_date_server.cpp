// `purumochi date-server`: the date endpoint on the loopback interface.
#include <CLI/CLI.hpp>
#include <memory>

#include "app/command_line.h"
#include "app/command_options.h"
#include "app/date_server.h"

namespace pm::app {

CommandRun add_date_server_command(CLI::App& cmd) {
  auto port = std::make_shared<int>(kDefaultDatePort);
  cmd.add_option("--port", *port, "serve on 127.0.0.1:N until interrupted (default 8642)")
      ->type_name("N")
      ->check(whole_number(1, 65535));
  return [port](std::ostream& out, std::ostream& err) { return run_date_server(*port, out, err); };
}

}  // namespace pm::app
