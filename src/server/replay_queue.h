// The replays of players' wins, waiting in PostgreSQL to be verified, and
// the boards the server checks.
//
// A submit to a checked board queues its replays (each once per player, by
// digest) and records the owned total the game reports as its claim. Any
// server process takes waiting replays one at a time with FOR UPDATE SKIP
// LOCKED and holds the row while its verifier runs: a process that dies
// mid-way lets its row go back to waiting, and two never take the same row.
// A player's place on the board is min(claim, verified wins).
//
// CPU per player: a replay is taken only while its player's replays verified
// in the last 60 s cost less than cpu_per_minute (each counted as at least
// 100 ms); each run is also capped at cpu_per_replay. So a player uses at most cpu_per_minute plus one run per
// verifying worker in any minute, and the others' replays are taken meanwhile.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pm::server {

class Connection;
class Database;

struct VerifyOutcome {
  enum class Kind { verified, refused, unavailable };
  Kind kind = Kind::unavailable;  // unavailable: not run at all; the replay waits
  int plays = 0, wins = 0;
  std::string reason;
  int cpu_ms = 0;
};

// Runs one replay's check.
class Verifier {
 public:
  virtual ~Verifier() = default;
  virtual VerifyOutcome verify(const std::string& replay) = 0;
};

// The verifier program (purumochi-verify) in a child process of its own: the
// replay on its standard input, its verdict on its output; an empty
// environment, a CPU limit, killed at a wall-clock deadline.
class ProcessVerifier final : public Verifier {
 public:
  ProcessVerifier(std::string program, std::chrono::seconds cpu_per_replay, std::string resources = "");
  VerifyOutcome verify(const std::string& replay) override;

 private:
  std::string program_, resources_;
  std::chrono::seconds cpu_;
};

struct QueueSettings {
  std::chrono::milliseconds cpu_per_minute{10000};  // one player's verifying, in any 60 s
  std::string worker_name = "server";               // recorded with each verdict
  std::function<void(const std::string& line)> log;  // refusals and faults
};

// What a submit did.
struct QueuedReplays {
  int queued = 0, duplicates = 0;
  bool too_many = false;  // the player's waiting replays would exceed the limit: nothing queued
};
QueuedReplays queue_replays(Connection& c, int board, long long account, const std::vector<std::string>& replays,
                            int max_waiting);

// Sets the player's claim and their board row from it; in a transaction of
// the caller's. True when the row rose (or is new).
bool set_claim(Connection& c, int board, long long account, double claimed);

struct CheckedTotals {
  long long verified_wins = 0;
  long long waiting = 0;
};
CheckedTotals checked_totals(Connection& c, int board, long long account);

// Takes one waiting replay that may be verified now and records its verdict.
enum class Took {
  one,
  nothing,        // none is waiting that may be taken now
  verifier_down,  // the verifier could not run: the replay stays queued
};
Took verify_next(Connection& c, Verifier& verifier, const QueueSettings& settings);

// Threads that verify until stopped, each with a connection of the pool.
class VerifyWorkers {
 public:
  VerifyWorkers(Database& db, std::shared_ptr<Verifier> verifier, QueueSettings settings, int threads);
  ~VerifyWorkers();
  VerifyWorkers(const VerifyWorkers&) = delete;
  VerifyWorkers& operator=(const VerifyWorkers&) = delete;
  long long verified() const { return done_; }

 private:
  void run();
  Database& db_;
  std::shared_ptr<Verifier> verifier_;
  QueueSettings settings_;
  std::atomic<bool> stop_{false};
  std::atomic<long long> done_{0};
  std::vector<std::thread> threads_;
};

}  // namespace pm::server
