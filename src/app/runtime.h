// Putting a running game together: where the player's files live, which
// component types exist, and an engine over the real settings store.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "engine/engine.h"

namespace pm::app {

// Where scenes/ and assets/ are: share/purumochi beside the installed
// executable (bin/../share/purumochi, wherever the tree was moved), else, for
// an executable inside the build tree, the source tree.
std::filesystem::path default_resources();
// Throws std::runtime_error, saying where it looked, when `resources` has no scenes/.
void require_resources(const std::filesystem::path& resources);

struct RuntimeOptions {
  std::filesystem::path data_dir;                  // holds the settings store
  std::optional<std::filesystem::path> config_file;  // --config; otherwise the XDG config file if present
  std::filesystem::path resources = default_resources();
  std::uint64_t seed = 1;
  bool echo_log = false;
  // The real device: web requests through libcurl, the system's local clock,
  // reachability from the network interfaces, links to the desktop's opener.
  // Otherwise everything is local and repeatable (driver, tests, demo).
  bool real_device = false;
  // The language of the texts the player sees: "" (or "ja") for Japanese, the
  // language the game is written in; otherwise po/LANGUAGE.po in the resources.
  std::string language;
};

// The catalogue for `language` in resources/po (nullptr for Japanese). Throws
// std::runtime_error naming the file when there is none or it does not parse.
std::shared_ptr<const TextCatalogue> load_texts(const std::filesystem::path& resources, const std::string& language);
// The first language of a LANGUAGE list ("en_GB:en") that the game has a
// catalogue for, or Japanese ("") when none comes before it.
std::string language_from_list(const std::filesystem::path& resources, const std::string& list);

// $XDG_DATA_HOME/purumochi (~/.local/share/purumochi).
std::filesystem::path default_data_dir();
// $XDG_CONFIG_HOME/purumochi/config (~/.config/purumochi/config).
std::filesystem::path default_config_file();

// Every component type of the game.
Registry game_registry();

// The first scene a launch builds.
inline constexpr const char* kFirstScene = "saisyo";

// Held by every engine over a data directory, so that a second copy of the
// game on the same directory is refused.
inline constexpr const char* kRunningLockFile = "running.lock";

// An engine over the store in options.data_dir. Throws StoreError or
// ConfigError with a message for the player when either cannot be read, and
// std::runtime_error when the resources are missing or another copy of the
// game holds the data directory.
std::unique_ptr<Engine> make_engine(const RuntimeOptions& options);

// A new launch: process-wide values reset, the first scene built.
std::string boot(Engine& engine);

// The last save of a run: false, after one line on `err`, when what is still
// staged could not be saved (the player's progress since the last good save).
bool save_at_exit(Engine& engine, std::ostream& err);

// A temporary directory that is removed with everything in it when this goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace pm::app
