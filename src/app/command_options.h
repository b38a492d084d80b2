// Options that several commands share, added to each command that uses them
// so that a command accepts only what applies to it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/runtime.h"
#include "engine/math.h"

namespace CLI {
class App;
class Validator;
}  // namespace CLI

namespace pm::app {

struct EngineOptions {
  std::optional<std::filesystem::path> data_dir;  // --data-dir
  RuntimeOptions runtime;                         // --config, --resources, --verbose, --lang
  bool language_given = false;                    // --lang, which goes before LANGUAGE
};

void add_data_dir_option(CLI::App& cmd, EngineOptions& options, const std::string& default_text);
void add_config_option(CLI::App& cmd, EngineOptions& options);
void add_resources_option(CLI::App& cmd, EngineOptions& options);
void add_verbose_option(CLI::App& cmd, EngineOptions& options);
// --lang LANG: the texts in another language than Japanese (po/LANG.po).
void add_lang_option(CLI::App& cmd, EngineOptions& options);
// --data-dir, --config, --resources and --verbose.
void add_engine_options(CLI::App& cmd, EngineOptions& options, const std::string& data_dir_default);
// --size WxH, stored in `size`.
void add_size_option(CLI::App& cmd, std::optional<Vec2>& size, const std::string& what);

// A whole number from lo to hi.
CLI::Validator whole_number(long long lo, long long hi);

// The data directory `options` names, or a fresh temporary one kept in `temp`.
std::filesystem::path data_dir_or_temporary(const EngineOptions& options, std::optional<TempDir>& temp);
// The data directory `options` names, or the player's own (made with its
// parents, as a fresh account may have no ~/.local/share yet).
std::filesystem::path data_dir_or_default(const EngineOptions& options);
// A --data-dir that does not exist is made only when its parent does: a
// mistyped path is refused (std::runtime_error) rather than built whole.
void make_given_data_dir(const std::filesystem::path& dir);

}  // namespace pm::app
