// purumochi: the game, its scenario driver and its tools, by sub-command.
#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/runtime.h"
#include "app/session.h"

namespace {

const char* const kUsage = R"(usage:
  purumochi [OPTIONS]                      play (a short headless session in this build)
  purumochi drive [SCRIPT ...] [OPTIONS]   run scenario scripts (standard input when none)
  purumochi check-scenes [OPTIONS]         build every authored scene and report errors
options:
  --data-dir DIR    where the settings store lives (default $XDG_DATA_HOME/purumochi;
                    for drive: a fresh temporary directory, removed at exit)
  --config FILE     settings file (default $XDG_CONFIG_HOME/purumochi/config, if present)
  --resources DIR   where scenes/ and assets/ are (default: the source tree)
  --verbose         print the diagnostic log to standard error
)";

struct Command {
  std::string name;
  std::vector<std::string> files;
  std::optional<std::filesystem::path> data_dir;
  pm::app::RuntimeOptions options;
};

bool parse(int argc, char** argv, Command& cmd, std::string& error) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::size_t i = 0;
  if (i < args.size() && !args[i].starts_with("--")) cmd.name = args[i++];
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (a == "--data-dir" || a == "--config" || a == "--resources") {
      auto v = value();
      if (!v || v->empty()) {
        error = a + " needs a value";
        return false;
      }
      if (a == "--data-dir") cmd.data_dir = *v;
      else if (a == "--config") cmd.options.config_file = *v;
      else cmd.options.resources = *v;
    } else if (a == "--verbose") {
      cmd.options.echo_log = true;
    } else if (a == "--help" || a == "-h") {
      cmd.name = "help";
    } else if (a.starts_with("--")) {
      error = "unknown option " + a;
      return false;
    } else {
      cmd.files.push_back(a);
    }
  }
  return true;
}

int drive(Command& cmd) {
  std::optional<pm::app::TempDir> temp;
  if (!cmd.data_dir) temp.emplace();
  cmd.options.data_dir = cmd.data_dir ? *cmd.data_dir : temp->path();
  auto engine = pm::app::make_engine(cmd.options);
  pm::app::Driver driver(*engine, std::cout, std::cerr);
  if (cmd.files.empty()) return driver.run(std::cin, "<stdin>");
  for (const auto& file : cmd.files) {
    std::ifstream in(file);
    if (!in) {
      std::cerr << file << ": cannot be read\n";
      return pm::app::Driver::kScriptError;
    }
    if (int code = driver.run(in, file); code != pm::app::Driver::kPassed) return code;
  }
  return pm::app::Driver::kPassed;
}

}  // namespace

int main(int argc, char** argv) {
  Command cmd;
  std::string error;
  if (!parse(argc, argv, cmd, error)) {
    std::cerr << "purumochi: " << error << "\n" << kUsage;
    return 2;
  }
  try {
    if (cmd.name == "help") {
      std::cout << kUsage;
      return 0;
    }
    if (cmd.name == "drive") return drive(cmd);
    if (!cmd.files.empty()) {
      std::cerr << "purumochi: unexpected argument " << cmd.files.front() << "\n" << kUsage;
      return 2;
    }
    if (cmd.name == "check-scenes") return pm::app::check_scenes(cmd.options.resources, std::cout);
    if (!cmd.name.empty()) {
      std::cerr << "purumochi: unknown command " << cmd.name << "\n" << kUsage;
      return 2;
    }
    cmd.options.data_dir = cmd.data_dir ? *cmd.data_dir : pm::app::default_data_dir();
    cmd.options.seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    auto engine = pm::app::make_engine(cmd.options);
    std::cout << "purumochi: no game window in this build yet; running a short headless session.\n"
              << "settings store: " << engine->store().path().string() << "\n";
    return pm::app::run_headless_session(*engine, std::cout);
  } catch (const std::exception& e) {
    std::cerr << "purumochi: " << e.what() << "\n";
    return 1;
  }
}
