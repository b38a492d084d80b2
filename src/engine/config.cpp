/*
 * Parses settings text into keys and values and answers lookups over built-in defaults. The
 * embedded defaults text is parsed once, on first use, and the keys it declares then decide what
 * an override file, get or set may name. Loading checks that the path is a regular file of
 * acceptable size, then lays its entries over a copy of the defaults. Each override records its
 * file and line, which lasts until the key is set from code. Malformed text throws ConfigError,
 * while an unknown key passed to get or set throws std::out_of_range.
 */
#include "engine/config.h"

#include "engine/tokens.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace pm {

extern const char* const kConfigDefaultsText;  // generated from assets/config/defaults.conf

namespace {

// Far beyond any settings file; a bigger one is a mistake, not settings.
constexpr std::size_t kMaxConfigBytes = 1024 * 1024;

struct Entry {
  int line;
  std::string key;
  std::string value;
  std::string description;
};

constexpr std::string_view kBlanks = " \t\r\f\v";

std::string_view trim(std::string_view text) {
  std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

[[noreturn]] void fail(const std::string& name, int line, std::string_view what, std::string_view token) {
  throw ConfigError(name + ":" + std::to_string(line) + ": " + std::string(what) + " '" + std::string(token) + "'");
}

// Returns a pointer into the list that keys() holds for the whole run, or null for an undeclared
// key.
const ConfigKey* find_key(std::string_view key) {
  for (const ConfigKey& k : Config::keys())
    if (k.name == key) return &k;
  return nullptr;
}

// A value in double quotes keeps its blanks, with the tokenizer's escapes.
std::string unquote(std::string_view raw, const std::string& name, int line, std::string_view key) {
  Tokens t = tokenize(raw);
  if (t.kind == TokenError::unterminated) fail(name, line, "unterminated quote in the value of", key);
  if (t.kind == TokenError::bad_escape) fail(name, line, "unknown escape (only \\\" and \\\\) in the value of", key);
  if (t.kind != TokenError::none || t.items.size() != 1)
    fail(name, line, "text after the closing quote of the value of", key);
  return std::move(t.items.front());
}

// Reads every `key = value` line of `text`. Only the defaults file may declare
// keys, so an override (`known_only`) must use the keys it declared.
std::vector<Entry> parse_entries(std::string_view text, const std::string& name, bool known_only) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // editors may add a UTF-8 BOM
  std::vector<Entry> entries;
  std::string comment;  // the comment block directly above the current line
  int line_no = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    // When no newline is left, end is the text's size, so start becomes size + 1 and the loop
    // stops after that line.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim(text.substr(start, end - start));
    start = end + 1;
    ++line_no;

    if (line.empty()) {
      // A blank line detaches the comment block above it, so a file header does not become the
      // description of the first key.
      comment.clear();
      continue;
    }
    if (line.front() == '#') {
      std::string_view body = line.substr(1);
      if (!body.empty() && body.front() == ' ') body.remove_prefix(1);
      if (!comment.empty()) comment += '\n';
      comment += body;
      continue;
    }

    // Only the first '=' separates, so "a = b=c" gives key "a" the value "b=c".
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) fail(name, line_no, "expected 'key = value', found no '=' in", line);
    std::string_view key = trim(line.substr(0, eq));
    if (key.empty()) fail(name, line_no, "no key before '=' in", line);
    // known_only is tested first because find_key calls Config::keys(), which is still being
    // initialised while the defaults text is parsed; calling back into it then would be undefined
    // behaviour.
    if (known_only && find_key(key) == nullptr) fail(name, line_no, "unknown key", key);
    // Compares only with entries of this same text, so overriding a default is no duplicate.
    for (const Entry& e : entries)
      if (e.key == key) fail(name, line_no, "duplicate key (first set on line " + std::to_string(e.line) + ")", key);

    std::string_view raw = trim(line.substr(eq + 1));
    std::string value = !raw.empty() && raw.front() == '"' ? unquote(raw, name, line_no, key) : std::string(raw);
    entries.push_back({line_no, std::string(key), std::move(value), std::move(comment)});
    // A moved-from string has an unspecified value, so it is emptied before the next block is
    // gathered.
    comment.clear();
  }
  return entries;
}

std::string unknown_key_message(std::string_view key) { return "unknown config key '" + std::string(key) + "'"; }

}  // namespace

const std::vector<ConfigKey>& Config::keys() {
  static const std::vector<ConfigKey> parsed = [] {
    std::vector<ConfigKey> out;
    for (Entry& e : parse_entries(kConfigDefaultsText, "defaults.conf", false))
      out.push_back({std::move(e.key), std::move(e.value), std::move(e.description)});
    return out;
  }();
  return parsed;
}

Config Config::defaults() {
  Config config;
  for (const ConfigKey& k : keys()) config.values_.emplace(k.name, k.default_value);
  return config;
}

Config Config::parse(std::string_view text, const std::string& name, Config base) {
  for (Entry& e : parse_entries(text, name, true)) {
    // The origin is stored first because the next line moves the key out of the entry.
    base.origins_.insert_or_assign(e.key, name + ":" + std::to_string(e.line));
    base.values_.insert_or_assign(std::move(e.key), std::move(e.value));
  }
  return base;
}

Config Config::load(const std::filesystem::path& file, bool required) {
  namespace fs = std::filesystem;
  const std::string name = file.string();
  std::error_code ec;
  fs::file_status status = fs::status(file, ec);
  // A missing file is recognised by its type before ec is looked at, since status() may also set
  // ec for it and an optional file must fall back to the defaults.
  if (status.type() == fs::file_type::not_found) {
    if (required) throw ConfigError(name + ": config file not found");
    return defaults();
  }
  if (ec) throw ConfigError(name + ": cannot read config file: " + ec.message());
  if (fs::is_directory(status)) throw ConfigError(name + ": cannot read config file: it is a directory");
  // A pipe would block for ever and a device (/dev/zero) never ends.
  if (!fs::is_regular_file(status))
    throw ConfigError(name + ": cannot read config file: it is not a regular file (a device, pipe or socket)");

  std::ifstream in(file, std::ios::binary);
  if (!in) throw ConfigError(name + ": cannot read config file: " + std::strerror(errno));
  // Read one byte past the cap, so a file that grew meanwhile is caught too.
  std::string text(kMaxConfigBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Reading a file shorter than the buffer sets eofbit and failbit, so only badbit means a real
  // error here; gcount() then gives the length.
  if (in.bad()) throw ConfigError(name + ": cannot read config file: read error");
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxConfigBytes)
    throw ConfigError(name + ": cannot read config file: it is larger than " + std::to_string(kMaxConfigBytes / 1024) +
                      " KiB");
  return parse(text, name, defaults());
}

const std::string& Config::get(std::string_view key) const {
  if (auto it = values_.find(key); it != values_.end()) return it->second;
  // A Config built without defaults() still answers every known key.
  if (const ConfigKey* k = find_key(key)) return k->default_value;
  throw std::out_of_range(unknown_key_message(key));
}

void Config::set(std::string_view key, std::string value) {
  if (find_key(key) == nullptr) throw std::out_of_range(unknown_key_message(key));
  values_.insert_or_assign(std::string(key), std::move(value));
  // The value no longer comes from a file line, so its recorded origin goes.
  if (auto it = origins_.find(key); it != origins_.end()) origins_.erase(it);
}

std::string Config::origin(std::string_view key) const {
  auto it = origins_.find(key);
  return it == origins_.end() ? std::string() : it->second;
}

}  // namespace pm
