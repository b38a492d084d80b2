// purumochi: the game, its scenario driver and its tools, by sub-command.
#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/date_server.h"
#include "app/driver.h"
#include "app/notifications_command.h"
#include "app/runtime.h"
#include "app/screenshot.h"
#include "app/session.h"
#include "app/window_host.h"
#include "engine/text_format.h"
#include "render/window.h"

namespace {

const char* const kUsage = R"(usage:
  purumochi [OPTIONS]                      play in a window (the headless demo when there is no display)
  purumochi demo [OPTIONS]                 the short headless session: lobby, every machine, back
  purumochi drive [SCRIPT ...] [OPTIONS]   run scenario scripts (standard input when none)
  purumochi screenshot SCENE FILE.png [--script SCRIPT] [--size WxH] [OPTIONS]
                                           draw SCENE offscreen, after SCRIPT, into FILE.png
  purumochi check-scenes [OPTIONS]         build every authored scene and report errors
  purumochi autoplay --stage N --plays K [--seed S] [--rig natural|fair|rigged] [--quiet]
                                           play K real plays on machine N headless and print
                                           each play and the totals (a fresh temporary store)
  purumochi date-server [--port N]         serve the date endpoint on 127.0.0.1:N (default 8642)
  purumochi notifications [OPTIONS]        list the reminders scheduled in the data directory
                                           until interrupted
options:
  --data-dir DIR    where the settings store lives (default $XDG_DATA_HOME/purumochi;
                    for drive: a fresh temporary directory, removed at exit)
  --config FILE     settings file (default $XDG_CONFIG_HOME/purumochi/config, if present)
  --resources DIR   where scenes/ and assets/ are (default: the source tree)
  --verbose         print the diagnostic log to standard error
  --size WxH        window size (default 540x960) or picture size (default 720x1280)
window options:
  --offscreen       an invisible window, no display needed (for measuring)
  --frames N        quit after N frames
  --stats           print launch time, frame times and peak memory at the end
)";

struct Command {
  std::string name;
  std::vector<std::string> files;
  std::optional<std::filesystem::path> data_dir;
  pm::app::RuntimeOptions options;
  std::optional<std::filesystem::path> script;
  std::optional<pm::Vec2> size;
  pm::app::PlayOptions play;
  pm::app::AutoplayOptions autoplay;
  int date_port = pm::app::kDefaultDatePort;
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
    if (a == "--stage" || a == "--plays" || a == "--seed" || a == "--rig") {
      auto v = value();
      std::optional<int> n;
      if (v) n = pm::parse_int(*v);
      if (a == "--rig") {
        if (v && *v == "natural") cmd.autoplay.rig = pm::app::RigMode::natural;
        else if (v && *v == "fair") cmd.autoplay.rig = pm::app::RigMode::fair;
        else if (v && *v == "rigged") cmd.autoplay.rig = pm::app::RigMode::rigged;
        else {
          error = "--rig expects natural, fair or rigged";
          return false;
        }
      } else if (!n || *n < (a == "--seed" ? 0 : 1) || (a == "--stage" && *n > 5) || (a == "--plays" && *n > 100000)) {
        error = a + (a == "--stage" ? " expects 1 to 5" : a == "--plays" ? " expects 1 to 100000" : " expects a number of 0 or more");
        return false;
      } else if (a == "--stage") {
        cmd.autoplay.stage = *n;
      } else if (a == "--plays") {
        cmd.autoplay.plays = *n;
      } else {
        cmd.autoplay.seed = static_cast<std::uint64_t>(*n);
      }
    } else if (a == "--port") {
      auto v = value();
      std::optional<int> n;
      if (v) n = pm::parse_int(*v);
      if (!n || *n < 1 || *n > 65535) {
        error = "--port expects 1 to 65535";
        return false;
      }
      cmd.date_port = *n;
    } else if (a == "--quiet") {
      cmd.autoplay.quiet = true;
    } else if (a == "--data-dir" || a == "--config" || a == "--resources" || a == "--script" || a == "--size" ||
        a == "--frames") {
      auto v = value();
      if (!v || v->empty()) {
        error = a + " needs a value";
        return false;
      }
      if (a == "--data-dir") cmd.data_dir = *v;
      else if (a == "--config") cmd.options.config_file = *v;
      else if (a == "--script") cmd.script = *v;
      else if (a == "--resources") cmd.options.resources = *v;
      else if (a == "--size") {
        cmd.size = pm::app::parse_size(*v);
        if (!cmd.size) {
          error = "--size expects WxH, such as 720x1280, got '" + *v + "'";
          return false;
        }
      } else {
        auto n = pm::parse_int(*v);
        if (!n || *n < 1) {
          error = "--frames expects a positive number, got '" + *v + "'";
          return false;
        }
        cmd.play.max_frames = *n;
      }
    } else if (a == "--offscreen") {
      cmd.play.offscreen = true;
    } else if (a == "--stats") {
      cmd.play.stats = true;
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

int screenshot(Command& cmd) {
  if (cmd.files.size() != 2) {
    std::cerr << "purumochi screenshot: expects SCENE and FILE.png\n" << kUsage;
    return 2;
  }
  std::optional<pm::app::TempDir> temp;
  if (!cmd.data_dir) temp.emplace();
  cmd.options.data_dir = cmd.data_dir ? *cmd.data_dir : temp->path();
  auto engine = pm::app::make_engine(cmd.options);
  pm::app::ScreenshotRequest request{cmd.files[0], cmd.files[1], cmd.script, cmd.size.value_or(pm::Vec2{720, 1280})};
  return pm::app::take_screenshot(*engine, request, std::cout, std::cerr);
}

int autoplay(Command& cmd) {
  pm::app::TempDir temp;  // never the player's own progress
  cmd.options.data_dir = temp.path();
  cmd.options.seed = cmd.autoplay.seed;
  auto engine = pm::app::make_engine(cmd.options);
  auto totals = pm::app::autoplay(*engine, cmd.autoplay, std::cout);
  return totals.errors || totals.escaped || totals.sunk || totals.non_finite ? 1 : 0;
}

// The game itself: a window where there is a display, the demo where not.
int play(Command& cmd) {
  cmd.options.data_dir = cmd.data_dir ? *cmd.data_dir : pm::app::default_data_dir();
  cmd.options.real_device = cmd.name != "demo";
  cmd.options.seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  auto engine = pm::app::make_engine(cmd.options);
  std::string why;
  if (cmd.name != "demo" && (cmd.play.offscreen || pm::display_available(why))) {
    if (cmd.size) cmd.play.size = *cmd.size;
    const int status = pm::app::play_in_window(*engine, cmd.play, std::cout, std::cerr, why);
    if (status != pm::app::kNoWindow) return status;
  }
  if (cmd.name != "demo") std::cout << "purumochi: no display (" << why << "); running the headless demo instead.\n";
  std::cout << "settings store: " << engine->store().path().string() << "\n";
  return pm::app::run_headless_session(*engine, std::cout);
}

}  // namespace

int main(int argc, char** argv) {
  Command cmd;
  cmd.play.launched = std::chrono::steady_clock::now();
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
    if (cmd.name == "screenshot") return screenshot(cmd);
    if (!cmd.files.empty()) {
      std::cerr << "purumochi: unexpected argument " << cmd.files.front() << "\n" << kUsage;
      return 2;
    }
    if (cmd.name == "check-scenes") return pm::app::check_scenes(cmd.options.resources, std::cout);
    if (cmd.name == "autoplay") return autoplay(cmd);
    if (cmd.name == "date-server") return pm::app::run_date_server(cmd.date_port, std::cout, std::cerr);
    if (cmd.name == "notifications")
      return pm::app::list_notifications(cmd.data_dir ? *cmd.data_dir : pm::app::default_data_dir(), std::cout);
    if (!cmd.name.empty() && cmd.name != "demo") {
      std::cerr << "purumochi: unknown command " << cmd.name << "\n" << kUsage;
      return 2;
    }
    return play(cmd);
  } catch (const std::exception& e) {
    std::cerr << "purumochi: " << e.what() << "\n";
    return 1;
  }
}
