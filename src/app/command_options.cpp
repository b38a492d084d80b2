/*
 * Registers the options that commands share and settles which data directory a run uses. The add_
 * functions hang callbacks on the CLI11 command, and parsing it fills the caller's EngineOptions
 * or size through references, so those objects must outlive the parse; the commands keep them in a
 * shared_ptr. Only after parsing do the data_dir_or_ functions read the result, and both pass a
 * given directory through make_given_data_dir.
 */
#include "app/command_options.h"

#include <CLI/CLI.hpp>
#include <stdexcept>

#include "app/screenshot.h"
#include "engine/text_format.h"

namespace pm::app {

namespace {
// An empty value would silently mean the working directory.
const CLI::Validator kNotEmpty(
    [](const std::string& v) { return v.empty() ? std::string("needs a value") : std::string(); }, "", "");
}  // namespace

void add_data_dir_option(CLI::App& cmd, EngineOptions& options, const std::string& default_text) {
  cmd.add_option_function<std::string>(
         "--data-dir", [&options](const std::string& v) { options.data_dir = v; },
         "where the settings store and the reminders live (default: " + default_text + ")")
      ->type_name("DIR")
      ->check(kNotEmpty);
}

void add_config_option(CLI::App& cmd, EngineOptions& options) {
  cmd.add_option_function<std::string>(
         "--config", [&options](const std::string& v) { options.runtime.config_file = v; },
         "settings file (default $XDG_CONFIG_HOME/purumochi/config, if present)")
      ->type_name("FILE")
      ->check(kNotEmpty);
}

void add_resources_option(CLI::App& cmd, EngineOptions& options) {
  cmd.add_option_function<std::string>(
         "--resources", [&options](const std::string& v) { options.runtime.resources = v; },
         "the folder that holds scenes/ and assets/ (default: the installed ones)")
      ->type_name("DIR")
      ->check(kNotEmpty);
}

void add_verbose_option(CLI::App& cmd, EngineOptions& options) {
  cmd.add_flag_function(
      "--verbose", [&options](std::int64_t) { options.runtime.echo_log = true; },
      "print the diagnostic log to standard error");
}

void add_lang_option(CLI::App& cmd, EngineOptions& options) {
  cmd.add_option_function<std::string>(
         "--lang",
         [&options](const std::string& v) {
           options.runtime.language = v;
           // Lets play() tell a given --lang from none: when this is set, the LANGUAGE variable is
           // not consulted.
           options.language_given = true;
         },
         "the texts' language: ja (the default) or one in po/, such as en")
      ->type_name("LANG")
      ->check(kNotEmpty);
}

void add_engine_options(CLI::App& cmd, EngineOptions& options, const std::string& data_dir_default) {
  add_data_dir_option(cmd, options, data_dir_default);
  add_config_option(cmd, options);
  add_resources_option(cmd, options);
  add_verbose_option(cmd, options);
}

void add_size_option(CLI::App& cmd, std::optional<Vec2>& size, const std::string& what) {
  cmd.add_option_function<std::string>(
         "--size", [&size](const std::string& v) { size = parse_size(v); }, what)
      ->type_name("WxH")
      ->check(CLI::Validator(
          [](const std::string& v) {
            // The check runs before the callback above, so the callback stores only text that
            // parsed. Without the option `size` stays empty and the caller's default holds.
            return parse_size(v) ? std::string() : "expects WxH, such as 720x1280, got '" + v + "'";
          },
          "", ""));
}

// Both ends are accepted: whole_number(8000, 192000) takes "8000" and refuses "7999". The bounds
// are captured by value because the validator outlives this call.
CLI::Validator whole_number(long long lo, long long hi) {
  return CLI::Validator(
      [lo, hi](const std::string& v) {
        auto n = parse_int(v);
        if (n && *n >= lo && *n <= hi) return std::string();
        return "expects a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got '" + v +
               "'";
      },
      "", "");
}

std::filesystem::path data_dir_or_temporary(const EngineOptions& options, std::optional<TempDir>& temp) {
  if (options.data_dir) {
    make_given_data_dir(*options.data_dir);
    return *options.data_dir;
  }
  // Callers declare `temp` before their engine, so the directory object is destroyed after the
  // engine that uses it. With a given directory `temp` stays empty, which run_demo() reads to
  // leave out "(temporary)".
  temp.emplace();
  return temp->path();
}

std::filesystem::path data_dir_or_default(const EngineOptions& options) {
  if (!options.data_dir) return default_data_dir();
  make_given_data_dir(*options.data_dir);
  return *options.data_dir;
}

void make_given_data_dir(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return;
  if (fs::exists(dir, ec)) throw std::runtime_error("--data-dir " + dir.string() + " is not a directory");
  // Made absolute first, since a bare name such as "saves" has an empty parent path; this way its
  // parent is the working directory.
  const fs::path parent = fs::absolute(dir, ec).parent_path();
  if (!fs::is_directory(parent, ec))
    throw std::runtime_error("--data-dir " + dir.string() + ": there is no directory " + parent.string() +
                             " to make it in");
  // create_directory also returns false, with no error set, when the directory appeared since the
  // check above, so only a set `ec` counts as failure.
  if (!fs::create_directory(dir, ec) && ec)
    throw std::runtime_error("--data-dir " + dir.string() + ": cannot make it: " + ec.message());
}

}  // namespace pm::app
