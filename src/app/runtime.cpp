/*
 * Works out where the player's files and the game's resources lie, and builds the Engine that the
 * game's commands run on. make_engine is the centre: it checks the resources and the machine
 * table, takes the data directory's lock, fills an EngineSetup from the options and moves it into
 * a new Engine along with the component registry. boot then builds the first scene, and
 * save_at_exit makes the last save. language_from_list picks a language that has a catalogue,
 * which load_texts reads. TempDir gives a run a throwaway data directory in place of the player's
 * own.
 */
#include "app/runtime.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "content/register.h"
#include "data/catalogue.h"
#include "data/register.h"
#include "lobby/register.h"
#include "machine/register.h"
#include "app/backends_setup.h"
#include "app/reminders.h"
#include "device/file_lock.h"
#include "device/notifications.h"
#include "ui/engine_types.h"
#include "ui/ui.h"
#include "services/register.h"
#include "audio/audio_mixer.h"
#include "device/device.h"
#include "device/web.h"
#include "render/picture_painter.h"
#include "storage/settings_store.h"
#ifdef __EMSCRIPTEN__
#include "device/browser.h"
#endif

namespace pm::app {

namespace {
// A relative value in the variable is ignored, just like an unset or empty one. Without HOME the
// fallback hangs off the current directory, so the result may be relative.
std::filesystem::path xdg(const char* variable, const char* fallback_under_home) {
  if (const char* v = std::getenv(variable); v && *v && std::filesystem::path(v).is_absolute()) return v;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / fallback_under_home;
}
}  // namespace

namespace {
bool has_scenes(const std::filesystem::path& dir) {
  std::error_code ec;
  return std::filesystem::is_directory(dir / "scenes", ec);
}

// Compares whole path components, not characters: /a/build/bin/x is inside /a/build, /a/build2/x
// is not. Nothing is resolved on disk, so both paths must already be free of symlinks.
bool inside(const std::filesystem::path& file, const std::filesystem::path& dir) {
  auto [d, f] = std::mismatch(dir.begin(), dir.end(), file.begin(), file.end());
  return d == dir.end();
}
}  // namespace

std::filesystem::path default_resources() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Where /proc/self/exe cannot be read there is no executable path to start from, so the source
  // tree is the only candidate.
  if (ec) return PURUMOCHI_RESOURCE_DIR;
  const fs::path installed = (exe.parent_path() / PURUMOCHI_DATA_FROM_BIN).lexically_normal();
  if (has_scenes(installed)) return installed;
  // A build that was never installed reads the authored files where they are
  // edited; an installed copy never falls back on a source tree.
  const fs::path build = fs::weakly_canonical(PURUMOCHI_BUILD_DIR, ec);
  // The link in /proc gives a resolved path, so the build directory is made canonical first; a
  // symlink in it would otherwise defeat the component comparison.
  if (!ec && inside(exe, build)) return PURUMOCHI_RESOURCE_DIR;
  // Returned although it has no scenes/, so that the error from require_resources names the place
  // where an installed copy should have them.
  return installed;
}

void require_resources(const std::filesystem::path& resources) {
  if (!has_scenes(resources))
    throw std::runtime_error("no scenes/ in '" + resources.string() +
                             "'; --resources DIR names the folder that holds scenes/ and assets/");
}

std::filesystem::path default_data_dir() { return xdg("XDG_DATA_HOME", ".local/share") / "purumochi"; }

std::filesystem::path default_config_file() { return xdg("XDG_CONFIG_HOME", ".config") / "purumochi" / "config"; }

Registry game_registry() {
  Registry registry;
  register_engine_types(registry);
  data::register_types(registry);
  lobby::register_types(registry);
  machine::register_types(registry);
  services::register_types(registry);
  return registry;
}

std::unique_ptr<Engine> make_engine(const RuntimeOptions& options) {
  // Both checks come before the lock and the store, so a broken installation is reported without
  // opening the player's data.
  require_resources(options.resources);
  // The game cannot play without its machines; a build whose file is unreadable says why.
  if (const std::string& e = data::machine_table_error(); !e.empty())
    throw std::runtime_error("the built-in machines file is unreadable: " + e);
  EngineSetup setup;
#ifndef __EMSCRIPTEN__
  // One copy of the game per data directory: two would each keep their own
  // progress and the last to save would wipe out the other's. The system
  // lets go of the lock when its holder ends, however it ends.
  std::string lock_error;
  auto lock = FileLock::try_exclusive(options.data_dir / kRunningLockFile, lock_error);
  if (!lock) {
    // A failed attempt has two meanings: with a message the locking itself went wrong, without one
    // another process holds the lock.
    if (!lock_error.empty()) throw std::runtime_error("cannot lock the data directory: " + lock_error);
    throw std::runtime_error("another copy of purumochi is running on the data directory " +
                             options.data_dir.string() + "; end it first, or give this one --data-dir");
  }
  // The lock travels with the setup into the Engine. Left in the local variable, it would end with
  // this function while the game was still running.
  setup.data_dir_lock.emplace(std::move(*lock));
#endif
  setup.resources = options.resources;
  setup.seed = options.seed;
  // A missing config_file does not mean no configuration: the player's default file is still
  // consulted, even by runs that use a temporary data directory.
  setup.config = options.config_file ? Config::load(*options.config_file, true)
                                     : Config::load(default_config_file(), false);
  // Opened after the lock is taken, so a refused second copy stops before it reaches the database.
  setup.store = SettingsStore::open(options.data_dir / "store.sqlite3");
  setup.data_dir = options.data_dir;
  if (options.real_device) {
    // Real seconds since the launch, for readouts such as the frame rate.
    setup.unscaled_clock = [launched = std::chrono::steady_clock::now()] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - launched).count();
    };
#ifdef __EMSCRIPTEN__
    // A page: the browser's fetch, and no desktop to show reminders on.
    setup.web = browser::make_fetch_transport();
#else
    setup.web = make_curl_transport();
    // The icon directory is worked out once, here, and held by value because the callback outlives
    // this function.
    setup.show_notification = [icons = icon_cache_dir()](const Notification& n, std::string& error) {
      return show_on_desktop(desktop_notice(n, icons), error);
    };
#endif
    setup.local_clock = local_now;
    setup.reachability = probe_reachability;
    setup.open_links_on_desktop = true;
  }
  setup.echo_log = options.echo_log;
  add_backends(setup, options.real_device);
  setup.texts = load_texts(options.resources, options.language);
  // Has to run before the setup is moved into the Engine, since the move would leave setup.texts
  // empty.
  Painter::set_painted_texts(setup.texts);
  auto engine = std::make_unique<Engine>(game_registry(), std::move(setup));
  content::add_sounds(engine->audio().clips());
  return engine;
}

namespace {
// Matches "", "ja" and names such as "ja_JP", with the encoding already cut off; "ja-JP" does not
// match.
bool is_japanese(const std::string& language) { return language.empty() || language == "ja" || language.starts_with("ja_"); }
std::filesystem::path catalogue_file(const std::filesystem::path& resources, const std::string& language) {
  return resources / "po" / (language + ".po");
}
}  // namespace

std::shared_ptr<const TextCatalogue> load_texts(const std::filesystem::path& resources, const std::string& language) {
  if (is_japanese(language)) return nullptr;
  const std::filesystem::path file = catalogue_file(resources, language);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("no texts in the language '" + language + "' (" + file.string() + ")");
  std::stringstream text;
  // An empty file sets the stream's fail bit here, but text.str() still yields "", so the parser
  // decides what an empty catalogue means.
  text << in.rdbuf();
  std::string error;
  auto catalogue = TextCatalogue::parse(text.str(), file.string(), error);
  if (!catalogue) throw std::runtime_error(error);
  return std::make_shared<const TextCatalogue>(std::move(*catalogue));
}

// For "fr_FR.UTF-8:en" the names tried are fr_FR, fr and en, in that order, and the first with a
// .po file wins.
std::string language_from_list(const std::filesystem::path& resources, const std::string& list) {
  std::stringstream entries(list);
  for (std::string entry; std::getline(entries, entry, ':');) {
    // Without this skip an empty entry, as in "en::fr", would count as Japanese and end the search
    // early.
    if (entry.empty()) continue;
    // "en_GB.UTF-8" -> "en_GB", then "en".
    const std::string name = entry.substr(0, entry.find_first_of(".@"));
    // A name without an underscore comes out the same both times, because substr with npos keeps
    // the whole string; the second look is merely redundant.
    for (const std::string& language : {name, name.substr(0, name.find('_'))}) {
      // Japanese needs no catalogue file, so it ends the search at its place in the list.
      if (is_japanese(language)) return "";
      std::error_code ec;
      if (std::filesystem::is_regular_file(catalogue_file(resources, language), ec)) return language;
    }
  }
  return "";
}

// The reset comes first so that the scene is built on fresh process-wide values. Returns the
// loader's error, empty on success.
std::string boot(Engine& engine) {
  engine.reset_process();
  return engine.load_scene_now(kFirstScene);
}

bool save_at_exit(Engine& engine, std::ostream& err) {
  if (engine.save_store()) return true;
  err << "purumochi: the progress could not be saved (" << engine.store().path().string() << "); see the log\n";
  return false;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "purumochi-XXXXXX").string();
  // mkdtemp replaces the X's in the buffer itself, so pattern holds the real directory name
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory under " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor; whatever
  // could not be removed stays behind.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace pm::app
