// Playing: `purumochi` with no command opens the game's window, and runs the
// headless demo instead where there is no display; `purumochi demo` runs the
// demo directly. The demo never touches the player's own progress unless
// --data-dir points it there.
#include <CLI/CLI.hpp>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <unistd.h>

#include "app/command_line.h"
#include "app/command_options.h"
#include "app/reminders.h"
#include "app/replay_picture_job.h"
#include "app/session.h"
#include "app/window_host.h"
#include "device/file_lock.h"
#include "engine/engine.h"
#include "render/window.h"
#include "storage/settings_store.h"

namespace pm::app {

namespace {

constexpr const char* kDemoDataDir = "a temporary directory, removed at exit";

std::uint64_t launch_seed() {
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

int run_demo(const EngineOptions& options, std::ostream& out, std::ostream& err) {
  // Declared before the engine so that it is destroyed after it: the engine's store still has its
  // directory while the engine shuts down.
  std::optional<TempDir> temp;
  // A copy, so the directory and seed chosen for this run are not written back into the parsed
  // options.
  RuntimeOptions runtime = options.runtime;
  runtime.data_dir = data_dir_or_temporary(options, temp);
  runtime.seed = launch_seed();
  auto engine = make_engine(runtime);
  out << "settings store: " << engine->store().path().string() << (temp ? " (temporary)" : "") << "\n";
  return run_headless_session(*engine, out, err);
}

struct Play {
  EngineOptions engine;
  PlayOptions window;
  std::optional<Vec2> size;
};

int play(Play& p, std::ostream& out, std::ostream& err) {
  std::string why;
  if (p.window.offscreen || display_available(why)) {
    RuntimeOptions runtime = p.engine.runtime;
    runtime.data_dir = data_dir_or_default(p.engine);
    // Held while the game runs: the reminder timer then leaves delivery to it.
    std::string lock_error;
    auto lock = FileLock::shared(runtime.data_dir / kGameLockFile, lock_error);
    if (!lock) throw std::runtime_error("cannot lock the data directory: " + lock_error);
    runtime.real_device = true;
    runtime.seed = launch_seed();
    // The player's languages, as gettext reads them, unless --lang chose.
    if (!p.engine.language_given)
      if (const char* list = std::getenv("LANGUAGE")) runtime.language = language_from_list(runtime.resources, list);
    std::unique_ptr<Engine> engine;
    try {
      engine = make_engine(runtime);
    } catch (const std::exception& e) {
      // Started from the menu, nobody sees standard error: say it in a box too.
      if (!isatty(STDERR_FILENO) && !p.window.offscreen)
        show_error_box("purumochi", std::string("purumochi did not start: ") + e.what());
      throw;
    }
    if (p.size) p.window.size = *p.size;
    p.window.replays = runtime.data_dir / "replays";
    // A play watched again runs on a copy of the game over a store of its
    // own, local and repeatable like the re-simulation that checks it.
    p.window.watch_copy = [runtime](const std::filesystem::path& dir) {
      RuntimeOptions copy = runtime;
      copy.data_dir = dir;
      copy.real_device = false;
      copy.echo_log = false;
      return make_engine(copy);
    };
    p.window.pictures.folder = pictures_folder(runtime.data_dir);
    std::error_code no_path;
    p.window.pictures.program = std::filesystem::read_symlink("/proc/self/exe", no_path);
    p.window.pictures.args = {"--resources", runtime.resources.string()};
    if (!runtime.language.empty()) p.window.pictures.args.insert(p.window.pictures.args.end(), {"--lang", runtime.language});
    const int status = play_in_window(*engine, p.window, out, err, why);
    if (status != kNoWindow) return status;
  }
  out << "purumochi: no display (" << why << "); running the headless demo instead.\n";
  return run_demo(p.engine, out, err);
}

}  // namespace

CommandRun add_play_command(CLI::App& app) {
  auto p = std::make_shared<Play>();
  add_engine_options(app, p->engine, "$XDG_DATA_HOME/purumochi; for the demo without a display, " +
                                         std::string(kDemoDataDir));
  add_size_option(app, p->size, "window size (default 540x960)");
  app.add_flag("--offscreen", p->window.offscreen, "an invisible window, no display needed (for measuring)");
  app.add_option("--frames", p->window.max_frames, "quit after N frames")
      ->type_name("N")
      ->check(whole_number(1, INT_MAX));
  app.add_flag("--stats", p->window.stats, "print launch time, frame times and peak memory at the end");
  add_lang_option(app, p->engine);
  return [p](std::ostream& out, std::ostream& err) { return play(*p, out, err); };
}

// Takes only the engine options, and its help names the temporary directory as the default because
// run_demo never uses the player's own.
CommandRun add_demo_command(CLI::App& cmd) {
  auto options = std::make_shared<EngineOptions>();
  add_engine_options(cmd, *options, kDemoDataDir);
  return [options](std::ostream& out, std::ostream& err) { return run_demo(*options, out, err); };
}

}  // namespace pm::app
