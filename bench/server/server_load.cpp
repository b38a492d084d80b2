// The game server under load: N concurrent clients for S seconds against P
// purumochi-server processes on one PostgreSQL database, mixing log-ins,
// score submissions and board reads. Prints requests per second per
// endpoint, p50/p99 latency, errors, scores lost or duplicated (checked in
// the database afterwards), and log-ins per second against the hash-cost
// floor (cores / one Argon2id hash's time). Each client has an address of its
// own (X-Forwarded-For, the servers trusting it as behind a proxy), as players do. Not a test: run it by hand with
// scripts/server-load, which starts and removes a PostgreSQL cluster.
//
//   server_load --conninfo CONNINFO --server PATH [--clients 200] [--seconds 60]
//               [--processes 2] [--think-ms 20] [--login-share 10] [--hash-workers N]
//               [--trickle N] [--chunked-mb MB] [--lockout-addresses N]
//
// --trickle N keeps N more connections open beside the clients, each sending
// one header line every 2 s and never finishing (reconnecting when closed).
// --chunked-mb sends one chunked sign-up of that size at the end, and
// --lockout-addresses fails 10 log-ins to one player from each of N
// addresses, then logs the player in from its own. The servers' peak memory
// is printed last.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/database.h"
#include "server/secrets.h"

namespace {

using Clock = std::chrono::steady_clock;
using pm::server::Connection;

struct Options {
  std::string conninfo, server;
  int clients = 200, seconds = 60, processes = 2, think_ms = 20;
  int login_share = 10;  // per cent of requests that are log-ins; the rest split between submits and reads
  int hash_workers = 0;  // per process; 0: the cores shared out between the processes
  int trickle = 0, chunked_mb = 0, lockout_addresses = 0;
};

// A connection from any loopback address; -1 when it cannot be made.
int connect_from(const std::string& from, int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The peak resident memory of a process, in MB (VmHWM).
double peak_mb(pid_t pid) {
  FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %lf", &kb) == 1) break;
  std::fclose(f);
  return kb / 1024;
}

// Slow clients beside the real ones: each sends a header line every 2 s and
// never ends its head; a connection the server closes is opened again.
struct Trickle {
  std::atomic<bool> stop{false};
  std::atomic<long> reopened{0};
  std::thread thread;
  Trickle(int n, const std::vector<int>& ports) {
    thread = std::thread([this, n, ports] {
      std::vector<int> fds(static_cast<std::size_t>(n), -1);
      auto from = [](int i) { return "127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250); };
      while (!stop) {
        for (int i = 0; i < n && !stop; ++i) {
          int& fd = fds[static_cast<std::size_t>(i)];
          const std::string line = fd < 0 ? "POST /v1/accounts HTTP/1.1\r\nHost: load\r\n" : "X-Slow: 1\r\n";
          if (fd < 0) fd = connect_from(from(i), ports[static_cast<std::size_t>(i) % ports.size()]);
          if (fd >= 0 && send(fd, line.data(), line.size(), MSG_NOSIGNAL) < 0) {
            close(fd);
            fd = -1;
            ++reopened;
          }
        }
        for (int t = 0; t < 20 && !stop; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      for (int fd : fds)
        if (fd >= 0) close(fd);
    });
  }
  ~Trickle() {
    stop = true;
    thread.join();
  }
};

struct Samples {
  std::mutex mutex;
  std::map<std::string, std::vector<double>> ms;  // per endpoint
  std::map<std::string, int> errors;
  std::map<int, int> error_statuses;  // 0: no reply
  void add(const std::string& endpoint, double took, int status) {
    std::lock_guard lock(mutex);
    ms[endpoint].push_back(took);
    if (status < 200 || status >= 300) {
      ++errors[endpoint];
      ++error_statuses[status];
    }
  }
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5))];
}

pid_t spawn_server(const Options& o, const std::string& conninfo, int port) {
  pid_t pid = fork();
  if (pid == 0) {
    const std::string p = std::to_string(port), hashers = std::to_string(o.hash_workers);
    execl(o.server.c_str(), o.server.c_str(), "--database", conninfo.c_str(), "--port", p.c_str(), "--threads", "160",
          "--db-pool", "64", "--hash-workers", hashers.c_str(), "--address-limit", "1000000", "--trust-proxy", "true",
          "--access-log", "/dev/null", "--checked-boards", "none", "--verify-workers", "0", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

bool wait_healthy(int port) {
  httplib::Client c("127.0.0.1", port);
  for (int i = 0; i < 200; ++i) {
    if (auto r = c.Get("/healthz"); r && r->status == 200) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A port nothing listens on now (the socket is closed again before the server takes it).
int free_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i], v = argv[i + 1];
    if (k == "--conninfo") o.conninfo = v;
    else if (k == "--server") o.server = v;
    else if (k == "--clients") o.clients = std::stoi(v);
    else if (k == "--seconds") o.seconds = std::stoi(v);
    else if (k == "--processes") o.processes = std::stoi(v);
    else if (k == "--think-ms") o.think_ms = std::stoi(v);
    else if (k == "--login-share") o.login_share = std::stoi(v);
    else if (k == "--hash-workers") o.hash_workers = std::stoi(v);
    else if (k == "--trickle") o.trickle = std::stoi(v);
    else if (k == "--chunked-mb") o.chunked_mb = std::stoi(v);
    else if (k == "--lockout-addresses") o.lockout_addresses = std::stoi(v);
  }
  if (o.conninfo.empty() || o.server.empty()) {
    std::fprintf(stderr, "usage: server_load --conninfo CONNINFO --server PATH [--clients N] [--seconds S] "
                         "[--processes P] [--think-ms MS] [--login-share PCT] [--hash-workers N] [--trickle N] "
                         "[--chunked-mb MB] [--lockout-addresses N]\n");
    return 2;
  }

  // The hash-cost floor: how many log-ins a second the cores could check at best.
  pm::server::init_secrets();
  std::vector<double> hash_ms;
  for (int i = 0; i < 7; ++i) {
    auto t0 = Clock::now();
    pm::server::hash_password("load test password");
    hash_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  const double one_hash = percentile(hash_ms, 0.5);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // What the machine gives right now with every core hashing (a shared
  // machine gives less than the cores / one hash formula).
  double parallel_rate = 0;
  {
    std::atomic<long> hashes{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> t;
    const auto t0 = Clock::now();
    for (unsigned c = 0; c < cores; ++c)
      t.emplace_back([&] {
        while (!done) {
          pm::server::hash_password("load test password");
          ++hashes;
        }
      });
    std::this_thread::sleep_for(std::chrono::seconds(3));
    done = true;
    for (auto& th : t) th.join();
    parallel_rate = hashes / std::chrono::duration<double>(Clock::now() - t0).count();
  }

  const std::string db = "load_" + std::to_string(getpid());
  {
    Connection admin(o.conninfo);
    admin.exec("CREATE DATABASE " + db);
  }
  std::string conninfo = o.conninfo;
  conninfo.replace(conninfo.find("dbname=postgres"), 15, "dbname=" + db);

  // Processes on one machine share its cores: each hashing on every core
  // would leave the requests that need no hash waiting for a core.
  if (o.hash_workers <= 0) o.hash_workers = std::max(1, static_cast<int>(cores) / std::max(1, o.processes));
  std::vector<int> ports;
  std::vector<pid_t> servers;
  for (int p = 0; p < o.processes; ++p) {
    ports.push_back(free_port());
    servers.push_back(spawn_server(o, conninfo, ports.back()));
    if (p == 0) wait_healthy(ports[0]);  // the first migrates the schema
  }
  for (int port : ports)
    if (!wait_healthy(port)) {
      std::fprintf(stderr, "server on port %d did not start\n", port);
      return 1;
    }

  // Accounts first (sign-ups are not part of the mix).
  const std::string password = "load test password";
  {
    std::vector<std::thread> t;
    for (int w = 0; w < 16; ++w)
      t.emplace_back([&, w] {
        httplib::Client c("127.0.0.1", ports[w % ports.size()]);
        for (int i = w; i < o.clients; i += 16) {
          nlohmann::json body = {{"name", "player" + std::to_string(i)}, {"password", password}};
          c.Post("/v1/accounts", body.dump(), "application/json");
        }
      });
    for (auto& th : t) th.join();
  }

  std::fprintf(stderr, "server_load: %d accounts made; running\n", o.clients);
  std::unique_ptr<Trickle> trickle;
  if (o.trickle > 0) trickle = std::make_unique<Trickle>(o.trickle, ports);
  Samples samples;
  std::vector<double> acknowledged(o.clients, -1);  // the best score each player's server took
  std::atomic<bool> stop{false};
  std::vector<std::thread> clients;
  const auto started = Clock::now();
  for (int i = 0; i < o.clients; ++i)
    clients.emplace_back([&, i] {
      httplib::Client c("127.0.0.1", ports[i % ports.size()]);
      c.set_keep_alive(true);
      c.set_tcp_nodelay(true);  // as libcurl, the game's client, does
      // Players come from addresses of their own (as a proxy in front reports them).
      c.set_default_headers({{"X-Forwarded-For", "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1)}});
      c.set_read_timeout(30, 0);
      std::mt19937 rng(i);
      const std::string name = "player" + std::to_string(i);
      std::string token;
      double score = 0;
      auto timed = [&](const std::string& endpoint, auto&& call) {
        auto t0 = Clock::now();
        httplib::Result r = call();
        const double took = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        samples.add(endpoint, took, r ? r->status : 0);
        return r;
      };
      auto log_in = [&] {
        nlohmann::json body = {{"name", name}, {"password", password}};
        auto r = timed("POST /v1/sessions", [&] { return c.Post("/v1/sessions", body.dump(), "application/json"); });
        if (r && r->status == 200) token = nlohmann::json::parse(r->body).value("token", "");
      };
      log_in();
      while (!stop) {
        const int pick = static_cast<int>(rng() % 100);
        httplib::Headers auth = {{"Authorization", "Bearer " + token}};
        if (pick < o.login_share) {
          log_in();
        } else if (pick < o.login_share + (100 - o.login_share) / 2) {
          const double next = score + 1;
          nlohmann::json body = {{"score", next}};
          auto r = timed("POST /v1/boards/0/scores",
                         [&] { return c.Post("/v1/boards/0/scores", auth, body.dump(), "application/json"); });
          if (r && r->status == 200) {
            score = next;
            acknowledged[i] = next;
          }
        } else {
          timed("GET /v1/boards/0", [&] { return c.Get("/v1/boards/0?top=10", auth); });
        }
        if (o.think_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(rng() % (2 * o.think_ms + 1)));
      }
    });
  std::this_thread::sleep_for(std::chrono::seconds(o.seconds));
  stop = true;
  for (auto& t : clients) t.join();
  std::fprintf(stderr, "server_load: clients stopped\n");
  const double wall = std::chrono::duration<double>(Clock::now() - started).count();
  const long trickle_reopened = trickle ? trickle->reopened.load() : 0;
  trickle.reset();

  std::string extras;
  char text[512];
  if (o.chunked_mb > 0) {
    // One sign-up whose body comes in 64 KiB chunks, as fast as the server takes them.
    const int fd = connect_from("127.0.0.1", ports[0]);
    const std::string head = "POST /v1/accounts HTTP/1.1\r\nHost: load\r\nContent-Type: application/json\r\n"
                             "Transfer-Encoding: chunked\r\n\r\n";
    const std::string chunk = "10000\r\n" + std::string(65536, ' ') + "\r\n";
    const auto t0 = Clock::now();
    long long sent = send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    const long long want = static_cast<long long>(o.chunked_mb) * 1024 * 1024;
    while (sent < want && send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) sent += static_cast<long long>(chunk.size());
    if (sent >= want) send(fd, "0\r\n\r\n", 5, MSG_NOSIGNAL);
    shutdown(fd, SHUT_WR);
    char reply[512] = "";
    timeval tv{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    const ssize_t got = recv(fd, reply, sizeof reply - 1, 0);
    close(fd);
    const int status = got > 12 ? std::atoi(reply + 9) : 0;
    std::snprintf(text, sizeof text, "chunked sign-up of %d MB: status %d after %.2f s, %.1f MB sent before the server stopped reading\n",
                  o.chunked_mb, status, std::chrono::duration<double>(Clock::now() - t0).count(), sent / 1048576.0);
    extras += text;
  }
  if (o.lockout_addresses > 0) {
    httplib::Client c("127.0.0.1", ports[0]);
    c.set_read_timeout(30, 0);
    const nlohmann::json wrong = {{"name", "player0"}, {"password", "not the password"}};
    std::atomic<int> refused{0};
    std::vector<std::thread> attackers;
    for (int w = 0; w < 8; ++w)
      attackers.emplace_back([&, w] {
        httplib::Client a("127.0.0.1", ports[0]);
        a.set_read_timeout(30, 0);
        for (int addr = w; addr < o.lockout_addresses; addr += 8)
          for (int i = 0; i < 11; ++i) {
            a.set_default_headers({{"X-Forwarded-For", "192.168." + std::to_string(addr / 250) + "." + std::to_string(1 + addr % 250)}});
            auto r = a.Post("/v1/sessions", wrong.dump(), "application/json");
            if (r && r->status == 429) ++refused;
          }
      });
    for (auto& t : attackers) t.join();
    c.set_default_headers({{"X-Forwarded-For", "10.0.0.1"}});  // player0's own address
    const nlohmann::json right = {{"name", "player0"}, {"password", password}};
    const auto t0 = Clock::now();
    auto r = c.Post("/v1/sessions", right.dump(), "application/json");
    std::snprintf(text, sizeof text,
                  "lock-out: %d addresses x 11 wrong log-ins to player0 (%d refused 429); player0 from its own "
                  "address: status %d in %.0f ms\n",
                  o.lockout_addresses, refused.load(), r ? r->status : 0,
                  std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    extras += text;
  }
  for (std::size_t p = 0; p < servers.size(); ++p) {
    std::snprintf(text, sizeof text, "server %zu peak memory (VmHWM): %.1f MB\n", p, peak_mb(servers[p]));
    extras += text;
  }

  for (pid_t pid : servers) kill(pid, SIGTERM);
  for (pid_t pid : servers) waitpid(pid, nullptr, 0);

  // Against the database: one row per player, holding the best score the server acknowledged.
  long lost = 0, duplicated = 0, extra = 0;
  {
    Connection c(conninfo);
    auto rows = c.exec(
        "SELECT a.name, s.score FROM scores s JOIN accounts a ON a.id = s.account_id WHERE s.board = 0");
    std::map<std::string, std::vector<double>> by_name;
    for (std::size_t r = 0; r < rows.size(); ++r) by_name[rows.text(r, 0)].push_back(rows.number(r, 1));
    for (int i = 0; i < o.clients; ++i) {
      auto it = by_name.find("player" + std::to_string(i));
      const std::size_t n = it == by_name.end() ? 0 : it->second.size();
      if (n > 1) duplicated += static_cast<long>(n - 1);
      if (acknowledged[i] < 0) continue;
      if (n == 0 || it->second[0] < acknowledged[i]) ++lost;
      if (n >= 1 && it->second[0] > acknowledged[i]) ++extra;  // taken but its reply lost: not a loss
    }
  }
  {
    Connection admin(o.conninfo);
    admin.exec("DROP DATABASE " + db + " WITH (FORCE)");
  }

  std::printf(
      "server load: %d clients, %d s, %d server processes (%d hash workers each), one database, think time 0-%d ms, "
      "%d%% log-ins\n",
      o.clients, o.seconds, o.processes, o.hash_workers, 2 * o.think_ms, o.login_share);
  std::printf("%-28s %9s %9s %9s %9s %7s\n", "endpoint", "requests", "req/s", "p50 ms", "p99 ms", "errors");
  long total_errors = 0;
  for (auto& [endpoint, ms] : samples.ms) {
    const int errors = samples.errors[endpoint];
    total_errors += errors;
    std::printf("%-28s %9zu %9.1f %9.2f %9.2f %7d\n", endpoint.c_str(), ms.size(), ms.size() / wall,
                percentile(ms, 0.5), percentile(ms, 0.99), errors);
  }
  const double log_ins = samples.ms["POST /v1/sessions"].size() / wall;
  const double floor = cores * 1000.0 / one_hash;
  std::string by_status;
  for (auto [status, n] : samples.error_statuses)
    by_status += (by_status.empty() ? "" : ", ") + (status ? std::to_string(status) : std::string("no reply")) + ": " +
                 std::to_string(n);
  std::printf("errors: %ld%s%s%s\n", total_errors, by_status.empty() ? "" : " (", by_status.c_str(),
              by_status.empty() ? "" : ")");
  std::printf("scores lost: %ld, duplicated: %ld (taken with the reply lost: %ld)\n", lost, duplicated, extra);
  std::printf("log-ins: %.1f/s; hash-cost floor %.1f/s (%u cores / %.1f ms a hash) = %.0f%% of the floor\n", log_ins,
              floor, cores, one_hash, 100 * log_ins / floor);
  std::printf("hashes this machine managed just before, every core hashing: %.1f/s (log-ins = %.0f%% of that)\n",
              parallel_rate, 100 * log_ins / parallel_rate);
  if (o.trickle > 0)
    std::printf("trickling connections beside: %d (each one header line every 2 s; %ld reopened after the server closed them)\n",
                o.trickle, trickle_reopened);
  std::printf("%s", extras.c_str());
  return total_errors == 0 && lost == 0 && duplicated == 0 ? 0 : 1;
}
