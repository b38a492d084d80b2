// The game server's API, apart from HTTP: a request in, a reply out. The
// HTTP front (http_front.h) only translates; the tests and the load
// benchmark reach the same code through real HTTP.
//
// Every process is stateless: sessions, log-in failures, lock-outs and the
// per-address counters live in the database, so any number of processes
// behind a proxy serve one database. docs/server-api.md lists every route,
// status and error.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "server/hash_queue.h"
#include "server/zone_clock.h"

namespace pm::server {

class Database;
class Connection;

struct ApiRequest {
  std::string method;  // "GET", "POST", "DELETE", ...
  std::string path;    // without the query
  std::map<std::string, std::string> query;
  std::string authorization;  // the Authorization header, "" when absent
  std::string content_type;   // the Content-Type header, "" when absent
  std::string body;
  std::string client_address;
};

struct ApiReply {
  int status = 200;
  std::string body;
  std::string content_type = "application/json; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string error_code;  // for the access log; "" on success
};

struct ApiSettings {
  std::chrono::seconds session_lifetime{30 * 24 * 3600};
  // Log-ins and sign-ups one client address may make within any
  // address_window; refused attempts count too.
  int address_limit = 60;
  std::chrono::seconds address_window{60};
  // Failed log-ins to one name from one client address within
  // failure_window lock that name for that address for lock_out.
  int max_failed_log_ins = 10;
  // Once a name has this many failures from all addresses within
  // failure_window, every log-in to it waits name_delay first (no lock).
  int name_slow_after = 100;
  std::chrono::milliseconds name_delay{1000};
  std::chrono::seconds failure_window{15 * 60};
  std::chrono::seconds lock_out{15 * 60};
  // Password hashes computed at once (each takes 19 MiB and tens of ms); 0: one per core.
  int hash_workers = 0;
  // The workers to queue for instead, shared with whoever else holds them
  // (Apis in one process); null: a queue of hash_workers of its own.
  std::shared_ptr<HashQueue> hash_queue;
  // How long a log-in or sign-up waits for a hash worker before it is
  // answered 503 (inside the game's 15 s time limit for a request).
  std::chrono::milliseconds hash_wait{10000};
  std::string time_zone = "Asia/Tokyo";
  // Boards whose places the server checks: a player's score there is the
  // owned total the game reports, but at most the wins verified from the
  // replays it sent (replay_queue.h). Other boards keep each player's best.
  std::set<int> checked_boards;
  int max_replays_per_submit = 16;
  // Replays of one player waiting to be verified; a submit beyond is 429.
  int max_queued_replays = 64;
};

class Api {
 public:
  // Throws std::invalid_argument for a bad time zone.
  Api(Database& db, ApiSettings settings);
  ~Api();

  ApiReply handle(const ApiRequest& request);
  // Deletes expired sessions, old failures, finished locks and address
  // attempts older than the window. Any process may run it at any time.
  void sweep();

 private:
  struct Caller {
    long long id = 0;
    std::string name;
  };
  ApiReply route(const ApiRequest& r);
  ApiReply sign_up(const ApiRequest& r);
  ApiReply log_in(const ApiRequest& r);
  ApiReply log_out(const ApiRequest& r);
  ApiReply me(const ApiRequest& r);
  ApiReply delete_me(const ApiRequest& r);
  ApiReply submit_score(const ApiRequest& r, int board);
  ApiReply submit_checked(const ApiRequest& r, int board, double claimed, const std::vector<std::string>& replays);
  ApiReply read_board(const ApiRequest& r, int board);
  ApiReply health();

  // The caller's account from a "Bearer" token; nullopt when missing, forged or expired.
  std::optional<Caller> caller(Connection& c, const ApiRequest& r);
  // False once the client address has used its log-ins and sign-ups for the window.
  bool within_address_limit(Connection& c, const std::string& address);
  std::string hash_limited(const std::string& password);
  bool verify_limited(const std::string& hash, const std::string& password);

  Database& db_;
  ApiSettings settings_;
  ZoneClock clock_;
  std::shared_ptr<HashQueue> hashing_;
  std::string dummy_hash_;  // compared against when a name is unknown, so time does not tell
};

// The error reply for `code` (a key of docs/server-api.md's error table).
ApiReply error_reply(const std::string& code);

}  // namespace pm::server
