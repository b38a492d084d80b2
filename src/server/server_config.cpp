#include "server/server_config.h"

#include <charconv>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "server/cors.h"

namespace pm::server {

namespace {

std::string trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

bool to_int(const std::string& text, int lo, int hi, int& out) {
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

using Setter = std::function<std::string(ServerConfig&, const std::string&)>;

Setter integer(int lo, int hi, std::function<void(ServerConfig&, int)> set) {
  return [=](ServerConfig& c, const std::string& v) -> std::string {
    int n = 0;
    if (!to_int(v, lo, hi, n)) return "'" + v + "' is not a whole number from " + std::to_string(lo) + " to " +
                                      std::to_string(hi);
    set(c, n);
    return "";
  };
}

Setter text(std::function<void(ServerConfig&, const std::string&)> set) {
  return [=](ServerConfig& c, const std::string& v) -> std::string {
    set(c, v);
    return "";
  };
}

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
    for (std::size_t i = 0; i <= v.size(); ++i) {
      if (i < v.size() && v[i] != ',' && v[i] != ' ' && v[i] != '\t') {
        item += v[i];
        continue;
      }
      if (item.empty()) continue;
      if (std::string e = origin_problem(item); !e.empty()) return e;
      list.push_back(item);
      item.clear();
    }
    set(c, std::move(list));
    return "";
  };
}

const std::map<std::string, Setter>& keys() {
  static const std::map<std::string, Setter> k = {
      {"listen", text([](ServerConfig& c, const std::string& v) { c.front.address = v; })},
      {"port", integer(0, 65535, [](ServerConfig& c, int v) { c.front.port = v; })},
      {"tls-cert", text([](ServerConfig& c, const std::string& v) { c.front.tls_cert = v; })},
      {"tls-key", text([](ServerConfig& c, const std::string& v) { c.front.tls_key = v; })},
      {"threads", integer(2, 4096, [](ServerConfig& c, int v) { c.front.threads = v; })},
      {"trust-proxy", boolean([](ServerConfig& c, bool v) { c.front.trust_proxy = v; })},
      {"allow-origins", origins([](ServerConfig& c, std::vector<std::string> v) {
         c.front.allowed_origins = std::move(v);
       })},
      {"database", text([](ServerConfig& c, const std::string& v) { c.database = v; })},
      {"db-pool", integer(1, 1000, [](ServerConfig& c, int v) { c.db_pool = v; })},
      {"time-zone", text([](ServerConfig& c, const std::string& v) { c.api.time_zone = v; })},
      {"session-days", integer(1, 3650, [](ServerConfig& c, int v) {
         c.api.session_lifetime = std::chrono::seconds(static_cast<long long>(v) * 24 * 3600);
       })},
      {"address-limit", integer(1, 1000000, [](ServerConfig& c, int v) { c.api.address_limit = v; })},
      {"hash-workers", integer(1, 256, [](ServerConfig& c, int v) { c.api.hash_workers = v; })},
      {"hash-wait-ms", integer(1, 600000, [](ServerConfig& c, int v) {
         c.api.hash_wait = std::chrono::milliseconds(v);
       })},
      {"access-log", text([](ServerConfig& c, const std::string& v) { c.access_log = v; })},
  };
  return k;
}

std::string read_file(const std::string& path, std::set<std::string>& from_flags, ServerConfig& out) {
  std::ifstream in(path);
  if (!in) return "cannot read the config file " + path;
  std::set<std::string> seen;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) return where + "expected key = value";
    std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    auto it = keys().find(key);
    if (it == keys().end() || key == "config") return where + "unknown key '" + key + "'";
    if (!seen.insert(key).second) return where + "'" + key + "' is set twice";
    if (from_flags.count(key)) continue;
    if (std::string e = it->second(out, value); !e.empty()) return where + key + ": " + e;
  }
  return "";
}

}  // namespace

std::string parse_server_args(const std::vector<std::string>& args, ServerConfig& out) {
  std::string config_file;
  std::set<std::string> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      out.help = true;
      return "";
    }
    if (a == "--migrate-only") {
      out.migrate_only = true;
      continue;
    }
    if (a.rfind("--", 0) != 0) return "unexpected argument '" + a + "'";
    std::string key = a.substr(2), value;
    if (std::size_t eq = key.find('='); eq != std::string::npos) {
      value = key.substr(eq + 1);
      key.resize(eq);
    } else {
      if (i + 1 >= args.size()) return "--" + key + " needs a value";
      value = args[++i];
    }
    if (key == "config") {
      config_file = value;
      continue;
    }
    auto it = keys().find(key);
    if (it == keys().end()) return "unknown option --" + key;
    if (std::string e = it->second(out, value); !e.empty()) return "--" + key + ": " + e;
    given.insert(key);
  }
  if (!config_file.empty()) {
    if (std::string e = read_file(config_file, given, out); !e.empty()) return e;
  }
  return "";
}

std::string server_usage() {
  return R"(usage: purumochi-server [--config FILE] [OPTIONS]
  --listen ADDRESS      address to listen on (default 127.0.0.1; plain HTTP elsewhere warns)
  --port N              port (default 8700; 0 picks a free one)
  --tls-cert FILE       serve HTTPS with this certificate (PEM) ...
  --tls-key FILE        ... and this private key (PEM)
  --database CONNINFO   libpq connection string (default "dbname=purumochi")
  --db-pool N           database connections (default 16)
  --threads N           connections served at once (default 64)
  --time-zone ZONE      the date endpoint's time zone (default Asia/Tokyo)
  --session-days N      how long a log-in lasts (default 30)
  --address-limit N     log-ins and sign-ups per client address in any minute (default 60)
  --hash-workers N      password hashes computed at once (default: the number of cores)
  --hash-wait-ms N      how long a log-in waits for a hash worker before a 503 (default 10000)
  --allow-origins LIST  web pages (origins, by commas) that may call the API from their own origin (CORS)
  --trust-proxy BOOL    take the client address from X-Forwarded-For (default false)
  --access-log FILE     one JSON line per request ("-", the default, is standard output)
  --migrate-only        bring the database schema up to date and exit
A config file holds the same keys without "--", one "key = value" a line.
)";
}

}  // namespace pm::server
