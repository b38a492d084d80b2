// purumochi in a web page. The page (web/index.html, web/pre.js) mounts the
// player's data from IndexedDB, writes the page's own settings and calls
// main(): the game then plays on the page's canvas, driven by the browser's
// animation frames. A page opened with ?driver starts no game; its script
// runs scenario scripts through purumochi.drive() instead, exactly as
// `purumochi drive` does on the desktop.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "app/driver.h"
#include "app/runtime.h"
#include "app/window_host.h"
#include "platform/web/page.h"
#include "platform/web/persist.h"

namespace {

constexpr const char* kDataDir = "/data";                      // IndexedDB, mounted by the page
constexpr const char* kConfigFile = "/config/purumochi.conf";  // the page's date endpoint
constexpr const char* kResources = "/resources";               // scenes/ and assets/, packaged

std::unique_ptr<pm::Engine> g_engine;
std::unique_ptr<pm::app::WindowPlay> g_play;
bool g_game_started = false;
std::string g_drive_out;
std::string g_drive_err;

pm::app::RuntimeOptions page_options(bool verbose) {
  pm::app::RuntimeOptions options;
  options.resources = kResources;
  options.config_file = kConfigFile;
  options.echo_log = verbose;
  return options;
}

// The part of a canvas of `pixels` that the page's safe-area insets leave
// uncovered, origin bottom left.
pm::ScreenRect safe_area(pm::Vec2 pixels) {
  const pm::browser::SafeInsets inset = pm::browser::safe_insets();
  const float left = std::clamp(inset.left, 0.0f, pixels.x), right = std::clamp(inset.right, 0.0f, pixels.x - left);
  const float bottom = std::clamp(inset.bottom, 0.0f, pixels.y), top = std::clamp(inset.top, 0.0f, pixels.y - bottom);
  return {std::round(left), std::round(bottom), std::round(pixels.x - left - right), std::round(pixels.y - top - bottom)};
}

bool frame() {
  const bool go_on = g_play->frame();
  pm::browser::persist_changes(kDataDir);
  if (!go_on) g_play->finish(std::cout, std::cerr);
  return go_on;
}

// Runs `script` through a driver on `engine`, adding what it printed to the
// page's drive output and errors; the driver's exit status.
int drive(pm::Engine& engine, const std::string& script, const std::string& name) {
  std::ostringstream out, err;
  pm::app::Driver driver(engine, out, err);
  std::istringstream in(script);
  const int status = driver.run(in, name);
  g_drive_out += out.str();
  g_drive_err += err.str();
  return status;
}

int start_game(bool verbose, std::chrono::steady_clock::time_point launched) {
  pm::app::RuntimeOptions options = page_options(verbose);
  options.data_dir = kDataDir;
  options.real_device = true;
  options.seed = static_cast<std::uint64_t>(launched.time_since_epoch().count());
  g_engine = pm::app::make_engine(options);
  pm::app::PlayOptions play;
  play.launched = launched;
  play.safe_area = safe_area;
  std::string why;
  int status = 0;
  g_play = pm::app::WindowPlay::start(*g_engine, play, std::cerr, why, status);
  if (!g_play) {
    if (status == pm::app::kNoWindow) std::cerr << "purumochi: no WebGL 2 canvas (" << why << ")\n";
    return status == pm::app::kNoWindow ? 1 : status;
  }
  g_game_started = true;
  pm::browser::run_frames(frame);
  return 0;
}

}  // namespace

// Runs one scenario script on a fresh, empty store in memory, as
// `purumochi drive SCRIPT` does. Returns the driver's exit status; what it
// printed is in purumochi_drive_output() and purumochi_drive_errors().
extern "C" [[gnu::used]] int purumochi_drive(const char* script, const char* name) {
  g_drive_out.clear();
  g_drive_err.clear();
  if (g_game_started) {
    g_drive_err = "the game is running on this page: open it with ?driver to run scripts\n";
    return pm::app::Driver::kScriptError;
  }
  try {
    pm::app::TempDir temp;
    pm::app::RuntimeOptions options = page_options(false);
    options.data_dir = temp.path();
    auto engine = pm::app::make_engine(options);
    return drive(*engine, script ? script : "", name && *name ? name : "<page>");
  } catch (const std::exception& e) {
    g_drive_err += std::string("purumochi: ") + e.what() + "\n";
    return pm::app::Driver::kScriptError;
  }
}

// Reads the running game as the driver's `print EXPR` does (`text CoinText`,
// `scene`, `field ikerude.money`), without stepping it. Returns the driver's
// exit status; the value is in purumochi_drive_output().
extern "C" [[gnu::used]] int purumochi_query(const char* expression) {
  g_drive_out.clear();
  g_drive_err.clear();
  const std::string expr = expression ? expression : "";
  if (!g_game_started) {
    g_drive_err = "no game is running on this page\n";
    return pm::app::Driver::kScriptError;
  }
  if (expr.find_first_of("\r\n") != std::string::npos) {
    g_drive_err = "a query is one expression on one line\n";
    return pm::app::Driver::kScriptError;
  }
  return drive(*g_engine, "print " + expr, "<query>");
}

// Where the shown element named `name` was drawn in the last frame, as
// "x0 y0 x1 y1" in canvas pixels from the top left; "" when there is not
// exactly one.
extern "C" [[gnu::used]] const char* purumochi_locate(const char* name) {
  static std::string box;
  box.clear();
  if (!g_play || !name) return box.c_str();
  if (auto b = g_play->locate(name)) {
    std::ostringstream text;
    text << b->x0 << " " << b->y0 << " " << b->x1 << " " << b->y1;
    box = text.str();
  }
  return box.c_str();
}

extern "C" [[gnu::used]] const char* purumochi_drive_output() { return g_drive_out.c_str(); }
extern "C" [[gnu::used]] const char* purumochi_drive_errors() { return g_drive_err.c_str(); }

int main(int argc, char** argv) {
  const auto launched = std::chrono::steady_clock::now();
  bool driver_only = false, verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--driver") driver_only = true;
    else if (a == "--verbose") verbose = true;
  }
  if (driver_only) return 0;  // the page calls purumochi_drive
  try {
    return start_game(verbose, launched);
  } catch (const std::exception& e) {
    std::cerr << "purumochi: " << e.what() << "\n";
    return 1;
  }
}
