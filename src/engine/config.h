// The app's settings: identifiers, addresses and credentials that the code must
// not carry. One `key = value` file in the player's config directory overrides
// the documented defaults in assets/config/defaults.conf (built into the binary).
#pragma once

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pm {

// A malformed config file or an unknown key; the message reads "FILE:LINE: ...".
class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ConfigKey {
  std::string name;
  std::string default_value;
  std::string description;  // the comment lines above the key in the defaults file
};

class Config {
 public:
  // Every key at its default.
  static Config defaults();
  // The defaults overridden by `file`. A missing file is fine unless `required`.
  static Config load(const std::filesystem::path& file, bool required);
  // Parses `text` as a config file named `name` (for messages) over `base`.
  static Config parse(std::string_view text, const std::string& name, Config base);

  // The value of a known key; throws std::out_of_range for a key the defaults do not list.
  const std::string& get(std::string_view key) const;
  void set(std::string_view key, std::string value);  // known keys only; throws std::out_of_range
  // "FILE:LINE" of the config line that set `key`, or empty when it was not set by a file.
  std::string origin(std::string_view key) const;

  // The keys the defaults file declares, in its order.
  static const std::vector<ConfigKey>& keys();

 private:
  std::map<std::string, std::string, std::less<>> values_;
  std::map<std::string, std::string, std::less<>> origins_;
};

}  // namespace pm
