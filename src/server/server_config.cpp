/*
 * Turns the command line and an optional config file into a ServerConfig. One table, keys(), holds
 * for each key a setter that checks the text and stores it, so both sources accept the same values
 * and give the same messages. parse_server_args() lets CLI11 collect the raw texts, applies the
 * keys that were given, then has read_file() fill in the rest from the file, skipping those
 * already set by flags. Errors travel as strings throughout: an empty one means success, and the
 * first problem ends the parsing with `out` possibly part filled.
 */
#include "server/server_config.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <charconv>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "server/cors.h"

namespace pm::server {

namespace {

// Also drops a trailing carriage return, so a config file with CRLF line ends reads the same. A
// string of blanks becomes empty.
std::string trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

// The whole text must be the number: from_chars skips no blanks and takes no plus sign, and the
// test of `end` refuses "80x". Overflow shows up in `ec`. `out` is written only on success.
bool to_int(const std::string& text, int lo, int hi, int& out) {
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

using Setter = std::function<std::string(ServerConfig&, const std::string&)>;

// Builds a setter that refuses values outside lo to hi, both included. The lambda copies its
// captures because it lives on in the keys() table after this call has returned.
Setter integer(int lo, int hi, std::function<void(ServerConfig&, int)> set) {
  return [=](ServerConfig& c, const std::string& v) -> std::string {
    int n = 0;
    if (!to_int(v, lo, hi, n)) return "'" + v + "' is not a whole number from " + std::to_string(lo) + " to " +
                                      std::to_string(hi);
    set(c, n);
    return "";
  };
}

// Accepts any text, the empty one included; whether a path or an address is usable is not checked
// here.
Setter text(std::function<void(ServerConfig&, const std::string&)> set) {
  return [=](ServerConfig& c, const std::string& v) -> std::string {
    set(c, v);
    return "";
  };
}

// Exact lower-case words only: "True" or "on" is an error, not false.
Setter boolean(std::function<void(ServerConfig&, bool)> set) {
  return [=](ServerConfig& c, const std::string& v) -> std::string {
    if (v == "true" || v == "1" || v == "yes") set(c, true);
    else if (v == "false" || v == "0" || v == "no") set(c, false);
    else return "'" + v + "' is not true or false";
    return "";
  };
}

// A list of origins, separated by commas or blanks.
Setter origins(std::function<void(ServerConfig&, std::vector<std::string>)> set) {
  return [=](ServerConfig& c, const std::string& v) -> std::string {
    std::vector<std::string> list;
    std::string item;
    // Runs one step past the end, so that the end acts as a separator and the last item is stored
    // too.
    for (std::size_t i = 0; i <= v.size(); ++i) {
      if (i < v.size() && v[i] != ',' && v[i] != ' ' && v[i] != '\t') {
        item += v[i];
        continue;
      }
      // Two separators in a row, as in a comma and a blank, leave an empty item between them,
      // which is skipped.
      if (item.empty()) continue;
      // Returning here leaves the setting as it was, since `set` runs only once the whole list has
      // passed.
      if (std::string e = origin_problem(item); !e.empty()) return e;
      list.push_back(item);
      item.clear();
    }
    set(c, std::move(list));
    return "";
  };
}

// Board numbers, separated by commas or blanks; "none" for no board.
Setter boards(std::function<void(ServerConfig&, std::set<int>)> set) {
  return [=](ServerConfig& c, const std::string& v) -> std::string {
    std::set<int> list;
    std::string item;
    // "none" skips the loop and stores an empty set, as an empty value does. In "2, 5" the comma
    // ends "2", the blank finds an empty item, and i == 4, past the end, ends "5". "none" inside a
    // longer list is refused as a board number.
    for (std::size_t i = 0; i <= v.size() && v != "none"; ++i) {
      if (i < v.size() && v[i] != ',' && v[i] != ' ' && v[i] != '\t') {
        item += v[i];
        continue;
      }
      if (item.empty()) continue;
      int n = 0;
      if (!to_int(item, 0, 999999999, n)) return "'" + item + "' is not a board number (0 to 999999999)";
      // A board named twice is kept once.
      list.insert(n);
      item.clear();
    }
    set(c, std::move(list));
    return "";
  };
}

// One row of the table: `set` serves both the flag and the config file, the other two only the
// help text.
struct Key {
  Setter set;
  const char* value;  // the value's name in the help
  const char* help;
};

// Built on the first call and kept for the life of the program, so references and iterators into
// it stay valid. To add a setting, one entry here is enough for the flag, the file and the help.
// The map is sorted by name, which is also the order in which flags are applied: with several bad
// values, the alphabetically first key is the one reported.
const std::map<std::string, Key>& keys() {
  static const std::map<std::string, Key> k = {
      {"listen", {text([](ServerConfig& c, const std::string& v) { c.front.address = v; }), "ADDRESS",
                  "address to listen on (default 127.0.0.1; plain HTTP elsewhere warns)"}},
      {"port", {integer(0, 65535, [](ServerConfig& c, int v) { c.front.port = v; }), "N",
                "port (default 8700; 0 picks a free one)"}},
      {"tls-cert", {text([](ServerConfig& c, const std::string& v) { c.front.tls_cert = v; }), "FILE",
                    "serve HTTPS with this certificate (PEM) ..."}},
      {"tls-key", {text([](ServerConfig& c, const std::string& v) { c.front.tls_key = v; }), "FILE",
                   "... and this private key (PEM)"}},
      {"threads", {integer(2, 4096, [](ServerConfig& c, int v) { c.front.threads = v; }), "N",
                   "requests served at once (default 64)"}},
      {"request-seconds", {integer(1, 600, [](ServerConfig& c, int v) {
                             c.front.request_deadline = std::chrono::seconds(v);
                           }),
                           "N", "a request's head and body must arrive within N s of its first byte (default 10)"}},
      {"connections-per-address", {integer(0, 1000000, [](ServerConfig& c, int v) {
                                     c.front.connections_per_address = v;
                                   }),
                                   "N", "connections one client address may hold at once (default 64; 0: no cap; "
                                        "not counted with --trust-proxy)"}},
      {"trust-proxy", {boolean([](ServerConfig& c, bool v) { c.front.trust_proxy = v; }), "BOOL",
                       "take the client address from the last X-Forwarded-For hop (default false)"}},
      {"allow-origins", {origins([](ServerConfig& c, std::vector<std::string> v) {
                           c.front.allowed_origins = std::move(v);
                         }),
                         "LIST", "web pages (origins, by commas) that may call the API from their own origin (CORS)"}},
      {"database", {text([](ServerConfig& c, const std::string& v) { c.database = v; }), "CONNINFO",
                    "libpq connection string (default \"dbname=purumochi\")"}},
      {"db-pool", {integer(1, 1000, [](ServerConfig& c, int v) { c.db_pool = v; }), "N",
                   "database connections (default 16)"}},
      {"time-zone", {text([](ServerConfig& c, const std::string& v) { c.api.time_zone = v; }), "ZONE",
                     "the date endpoint's time zone (default Asia/Tokyo)"}},
      {"session-days", {integer(1, 3650, [](ServerConfig& c, int v) {
                          // 30 days become 30 * 24 * 3600 = 2592000 seconds.
                          c.api.session_lifetime = std::chrono::seconds(static_cast<long long>(v) * 24 * 3600);
                        }),
                        "N", "how long a log-in lasts (default 30)"}},
      {"address-limit", {integer(1, 1000000, [](ServerConfig& c, int v) { c.api.address_limit = v; }), "N",
                         "log-ins and sign-ups per client address in any minute (default 60)"}},
      {"hash-workers", {integer(1, 256, [](ServerConfig& c, int v) { c.api.hash_workers = v; }), "N",
                        "password hashes computed at once (default: the number of cores)"}},
      {"hash-wait-ms", {integer(1, 600000, [](ServerConfig& c, int v) {
                          c.api.hash_wait = std::chrono::milliseconds(v);
                        }),
                        "N", "how long a log-in waits for a hash worker before a 503 (default 10000)"}},
      {"checked-boards", {boards([](ServerConfig& c, std::set<int> v) { c.checked_boards = std::move(v); }), "LIST",
                          "boards whose places count only verified wins (default 0; \"none\")"}},
      {"verifier", {text([](ServerConfig& c, const std::string& v) { c.verifier = v; }), "FILE",
                    "the replay verifier program (default: purumochi-verify beside this program)"}},
      {"verifier-resources", {text([](ServerConfig& c, const std::string& v) { c.verifier_resources = v; }), "DIR",
                              "the game's data for the verifier (default: where it finds it itself)"}},
      {"verify-workers", {integer(0, 256, [](ServerConfig& c, int v) { c.verify_workers = v; }), "N",
                          "replays verified at once by this process (default 1; 0: queue only)"}},
      {"verify-cpu-per-minute", {integer(1, 3600, [](ServerConfig& c, int v) { c.verify_cpu_per_minute = v; }), "S",
                                 "CPU seconds one player's replays may take in any minute (default 10)"}},
      {"verify-cpu-per-replay", {integer(1, 600, [](ServerConfig& c, int v) { c.verify_cpu_per_replay = v; }), "S",
                                 "CPU seconds one replay may take; beyond, it is refused (default 5)"}},
      {"access-log", {text([](ServerConfig& c, const std::string& v) { c.access_log = v; }), "FILE",
                      "one JSON line per request (\"-\", the default, is standard output)"}},
  };
  return k;
}

// The command line; `values` receives each key's text as given.
struct CommandLine {
  CLI::App app{"Accounts, leaderboards and the date endpoint of the game, over HTTP, kept in PostgreSQL.",
               "purumochi-server"};
  // CLI11 keeps a reference to each option's variable. A std::map never moves its elements when
  // others are added, so these references hold while the constructor fills it; a vector or an
  // unordered container with moving elements would not do.
  std::map<std::string, std::string> values;
  std::string config_file;
  bool help = false, version = false, migrate_only = false;

  CommandLine() {
    // Without arguments this removes CLI11's own help flag, which would end the parse with an
    // exception; --help is then a plain flag read after parsing.
    app.set_help_flag();
    app.add_flag("-h,--help", help, "print this help and exit");
    app.add_flag("--version", version, "print the version and exit");
    app.add_option("--config", config_file, "read the same keys from FILE, one \"key = value\" a line")
        ->type_name("FILE");
    // As before: an option given twice takes its last value (scripts add their own).
    for (const auto& [key, k] : keys())
      app.add_option("--" + key, values[key], k.help)
          ->type_name(k.value)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Registered apart from keys(), so it works only as a flag: in the config file it is an
    // unknown key.
    app.add_flag("--migrate-only", migrate_only, "bring the database schema up to date and exit");
    app.footer("A flag given here wins over the config file.");
  }
};

// Applies the file's keys that are not in `from_flags`. Stops at the first bad line; values from
// the lines before it stay in `out`.
std::string read_file(const std::string& path, std::set<std::string>& from_flags, ServerConfig& out) {
  std::ifstream in(path);
  if (!in) return "cannot read the config file " + path;
  std::set<std::string> seen;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = trim(line);
    // A # starts a comment only at the beginning of a line; after a value it belongs to the value.
    if (line.empty() || line[0] == '#') continue;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    // Splits at the first equals sign, so a value may hold more of them: database = "host=db
    // dbname=game" gives the key database and the text host=db dbname=game.
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) return where + "expected key = value";
    std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
    // Takes off one pair of quotes, after trimming, so quoted blanks at either end survive. There
    // are no escapes, and a lone quote is kept.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    auto it = keys().find(key);
    if (it == keys().end() || key == "config") return where + "unknown key '" + key + "'";
    // Unlike on the command line, a repeated key is an error here.
    if (!seen.insert(key).second) return where + "'" + key + "' is set twice";
    // Comes after the checks above, so a key overridden by a flag must still be known and appear
    // once, but its value is not looked at.
    if (from_flags.count(key)) continue;
    if (std::string e = it->second.set(out, value); !e.empty()) return where + key + ": " + e;
  }
  return "";
}

}  // namespace

std::string parse_server_args(const std::vector<std::string>& args, ServerConfig& out) {
  CommandLine line;
  // CLI11 takes arguments from the back of the vector, so the first one has to be last.
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // as CLI11 takes them
  try {
    line.app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // If --help was already recorded when another argument failed, the help wins over the error.
    if (line.help) {
      out.help = true;
      return "";
    }
    std::string m = e.what();
    if (!m.empty()) m[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(m[0])));
    return m;
  }
  // Returns before any setter runs, so --help or --version beside a bad value such as --port x
  // still succeeds.
  if (line.help || line.version) {
    out.help = line.help;
    out.version = line.version;
    return "";
  }
  out.migrate_only = line.migrate_only;
  std::set<std::string> given;
  for (const auto& [key, k] : keys()) {
    // An absent option and one given as empty both leave an empty text; only the count tells them
    // apart. Skipping absent ones keeps the defaults already in `out`.
    if (line.app.get_option("--" + key)->count() == 0) continue;
    if (std::string e = k.set(out, line.values[key]); !e.empty()) return "--" + key + ": " + e;
    // With --port 9000 given, a line port = 8000 in the file is passed over and 9000 stays.
    given.insert(key);
  }
  // Must follow the loop above, which completes `given`; reading the file earlier would let it set
  // keys that flags own.
  if (!line.config_file.empty()) {
    if (std::string e = read_file(line.config_file, given, out); !e.empty()) return e;
  }
  return "";
}

// Builds a fresh CommandLine only to format its options; nothing is parsed.
std::string server_usage() { return CommandLine().app.help() + "\n"; }

// The two literals join at compile time, so PURUMOCHI_VERSION has to be defined as a quoted
// string.
std::string server_version() { return "purumochi-server " PURUMOCHI_VERSION; }

}  // namespace pm::server
