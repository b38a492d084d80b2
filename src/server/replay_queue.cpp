#include "server/replay_queue.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "server/board_place.h"
#include "server/database.h"
#include "server/secrets.h"

namespace pm::server {

// ---------------------------------------------------------------- the verifier process

namespace {

struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

constexpr std::size_t kLongestVerdict = 4096;
// A replay costs its player at least this much of their minute, however
// fast it was refused, so that a stream of junk cannot fill the queue table.
constexpr std::chrono::milliseconds kLeastCharge{100};
constexpr int kRefusedTextsKept = 8;

VerifyOutcome from_verdict(const std::string& out, int status, const rusage& use, std::chrono::seconds cpu) {
  VerifyOutcome o;
  o.cpu_ms = static_cast<int>((use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000 +
                              (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000);
  o.kind = VerifyOutcome::Kind::refused;
  const std::string line = out.substr(0, out.find('\n'));
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    o.reason = sig == SIGXCPU || sig == SIGKILL
                   ? "it took more than " + std::to_string(cpu.count()) + " s to verify"
                   : "the verifier stopped on signal " + std::to_string(sig);
    return o;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && line.starts_with("verified ")) {
    int plays = 0, wins = 0;
    if (std::sscanf(line.c_str(), "verified %d %d", &plays, &wins) == 2 && plays >= 0 && wins >= 0) {
      o.kind = VerifyOutcome::Kind::verified;
      o.plays = plays;
      o.wins = wins;
      return o;
    }
  }
  if (line.starts_with("refused ")) {
    o.reason = line.substr(8);
    return o;
  }
  o.reason = "the verifier gave no verdict (exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
  return o;
}

}  // namespace

ProcessVerifier::ProcessVerifier(std::string program, std::chrono::seconds cpu_per_replay, std::string resources)
    : program_(std::move(program)), resources_(std::move(resources)), cpu_(cpu_per_replay) {}

VerifyOutcome ProcessVerifier::verify(const std::string& replay) {
  VerifyOutcome unavailable;
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    unavailable.reason = std::string("no pipe: ") + std::strerror(errno);
    return unavailable;
  }
  Fd in_read(in[0]), in_write(in[1]), out_read(out[0]), out_write(out[1]);

  // The child gets the replay, its verdict's pipe and nothing else of the
  // server's: no socket, no database connection, no environment.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_read.fd, 0);
  posix_spawn_file_actions_adddup2(&actions, out_write.fd, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::vector<std::string> args{program_};
  if (!resources_.empty()) args.insert(args.end(), {"--resources", resources_});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  char* envp[] = {nullptr};  // a database password may be in the server's
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv.data(), envp);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    unavailable.reason = "cannot run " + program_ + ": " + std::strerror(spawned);
    return unavailable;
  }
  // The CPU limit is set before the child has read anything worth running.
  // Should that fail, the wall-clock deadline below still ends it.
  const rlimit cpu{static_cast<rlim_t>(cpu_.count()), static_cast<rlim_t>(cpu_.count() + 1)};
  static_cast<void>(::prlimit(pid, RLIMIT_CPU, &cpu, nullptr));
  in_read.reset();
  out_write.reset();
  ::fcntl(in_write.fd, F_SETFL, O_NONBLOCK);

  // Write the replay and read the verdict together, so neither side waits on
  // a full pipe; a child that is neither done nor over its CPU limit in four
  // times that long (it sleeps, or the machine is swamped) is killed.
  const auto deadline = std::chrono::steady_clock::now() + 4 * cpu_ + std::chrono::seconds(2);
  // A child that stops reading early must not end this process by SIGPIPE
  // (the server ignores it; a program that embeds this need not).
  sigset_t pipe_signal, before;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
  bool broken_pipe = false;
  std::size_t written = 0;
  std::string verdict;
  bool killed = false;
  while (out_read.fd >= 0) {
    pollfd fds[2] = {{out_read.fd, POLLIN, 0}, {in_write.fd, POLLOUT, 0}};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(pid, SIGKILL);
      killed = true;
      break;
    }
    const int ready = ::poll(fds, in_write.fd >= 0 ? 2 : 1, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) {
      ::kill(pid, SIGKILL);  // it cannot be watched any more
      killed = true;
      break;
    }
    if (ready <= 0) continue;
    if (in_write.fd >= 0 && fds[1].revents) {
      const ssize_t n = ::write(in_write.fd, replay.data() + written, replay.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 && errno != EAGAIN && errno != EINTR) {
        broken_pipe = broken_pipe || errno == EPIPE;
        in_write.reset();  // it stopped reading
      }
      if (written == replay.size()) in_write.reset();
    }
    if (fds[0].revents) {
      char buf[1024];
      const ssize_t n = ::read(out_read.fd, buf, sizeof buf);
      if (n > 0 && verdict.size() < kLongestVerdict) verdict.append(buf, static_cast<std::size_t>(n));
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) out_read.reset();
    }
  }
  if (broken_pipe) {
    const timespec now{0, 0};
    while (sigtimedwait(&pipe_signal, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  // Its output closed, it should be gone; one that lingers has until the deadline.
  int status = 0;
  rusage use{};
  for (;;) {
    const pid_t done = ::wait4(pid, &status, killed ? 0 : WNOHANG, &use);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (done == 0 && std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      killed = true;
    } else if (done == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  VerifyOutcome o = from_verdict(verdict, status, use, cpu_);
  if (killed) o.reason = "it was not verified within " + std::to_string((4 * cpu_ + std::chrono::seconds(2)).count()) + " s";
  return o;
}

// ---------------------------------------------------------------- the queue

QueuedReplays queue_replays(Connection& c, int board, long long account, const std::vector<std::string>& replays,
                            int max_waiting) {
  QueuedReplays q;
  const std::string b = std::to_string(board), id = std::to_string(account);
  // One player's submits take turns here, so the count below holds.
  c.exec("INSERT INTO checked_totals (board, account_id) VALUES ($1, $2) ON CONFLICT DO NOTHING", {b, id});
  c.exec("SELECT 1 FROM checked_totals WHERE board = $1 AND account_id = $2 FOR UPDATE", {b, id});
  if (replays.empty()) return q;
  const long long waiting =
      c.exec("SELECT count(*) FROM replay_queue WHERE account_id = $1 AND state = 'queued'", {id}).integer(0, 0);
  if (waiting + static_cast<long long>(replays.size()) > max_waiting) {
    q.too_many = true;
    return q;
  }
  for (const std::string& text : replays) {
    Rows added = c.exec(
        "INSERT INTO replay_queue (board, account_id, digest, replay) VALUES ($1, $2, $3, $4) "
        "ON CONFLICT (account_id, digest) DO NOTHING RETURNING id",
        {b, id, token_digest(text), text});
    added.empty() ? ++q.duplicates : ++q.queued;
  }
  return q;
}

namespace {

// The board row from the totals: min(claim, verified wins). A row that
// rises is reached now; one that falls (prizes sold) is placed as reached now
// too, after those who hold that score already.
bool refresh_board(Connection& c, const std::string& b, const std::string& id) {
  Rows now = c.exec(
      "SELECT least(claimed, verified_wins::double precision) FROM checked_totals WHERE board = $1 AND account_id = $2",
      {b, id});
  if (now.empty()) return false;
  const std::string value = now.text(0, 0);
  Rows before = c.exec("SELECT score FROM scores WHERE board = $1 AND account_id = $2", {b, id});
  if (before.empty()) {
    c.exec("INSERT INTO scores (board, account_id, score) VALUES ($1, $2, $3)", {b, id, value});
    return true;
  }
  if (before.number(0, 0) == now.number(0, 0)) return false;
  c.exec(
      "UPDATE scores SET score = $3, reached_at = now(), reached_order = nextval('score_order') "
      "WHERE board = $1 AND account_id = $2",
      {b, id, value});
  return now.number(0, 0) > before.number(0, 0);
}

}  // namespace

bool set_claim(Connection& c, int board, long long account, double claimed) {
  const std::string b = std::to_string(board), id = std::to_string(account);
  c.exec(
      "INSERT INTO checked_totals (board, account_id, claimed) VALUES ($1, $2, $3) "
      "ON CONFLICT (board, account_id) DO UPDATE SET claimed = EXCLUDED.claimed",
      {b, id, number_text(claimed)});
  return refresh_board(c, b, id);
}

CheckedTotals checked_totals(Connection& c, int board, long long account) {
  const std::string b = std::to_string(board), id = std::to_string(account);
  CheckedTotals t;
  Rows totals = c.exec("SELECT verified_wins FROM checked_totals WHERE board = $1 AND account_id = $2", {b, id});
  if (!totals.empty()) t.verified_wins = totals.integer(0, 0);
  t.waiting = c.exec("SELECT count(*) FROM replay_queue WHERE board = $1 AND account_id = $2 AND state = 'queued'",
                     {b, id})
                  .integer(0, 0);
  return t;
}

Took verify_next(Connection& c, Verifier& verifier, const QueueSettings& settings) {
  struct Unavailable {};
  try {
    return in_transaction(c, [&](Connection& t) {
      Rows job = t.exec(
          "SELECT q.id, q.board, q.account_id, q.replay FROM replay_queue q WHERE q.state = 'queued' AND "
          "(SELECT coalesce(sum(greatest(d.cpu_ms, $2)), 0) FROM replay_queue d WHERE d.account_id = q.account_id AND "
          "d.done_at > clock_timestamp() - interval '60 seconds') < $1 "
          "ORDER BY q.id LIMIT 1 FOR UPDATE OF q SKIP LOCKED",
          {std::to_string(settings.cpu_per_minute.count()), std::to_string(kLeastCharge.count())});
      if (job.empty()) return Took::nothing;
      const std::string id = job.text(0, 0), b = job.text(0, 1), account = job.text(0, 2);
      const VerifyOutcome o = verifier.verify(job.text(0, 3));
      if (o.kind == VerifyOutcome::Kind::unavailable) {
        if (settings.log) settings.log("verify: replay " + id + " waits: " + o.reason);
        throw Unavailable{};  // rolled back: it stays queued
      }
      const bool ok = o.kind == VerifyOutcome::Kind::verified;
      t.exec(
          "UPDATE replay_queue SET state = $2, wins = $3, reason = $4, cpu_ms = $5, done_at = clock_timestamp(), "
          "done_by = $6, replay = CASE WHEN $2 = 'verified' THEN NULL ELSE replay END WHERE id = $1",
          {id, ok ? "verified" : "refused", std::to_string(o.wins), o.reason, std::to_string(o.cpu_ms),
           settings.worker_name});
      if (ok && o.wins > 0) {
        t.exec("UPDATE checked_totals SET verified_wins = verified_wins + $3 WHERE board = $1 AND account_id = $2",
               {b, account, std::to_string(o.wins)});
        refresh_board(t, b, account);
      }
      if (!ok) {
        // The texts of a player's newest refusals are kept for a look, no more.
        t.exec(
            "UPDATE replay_queue SET replay = NULL WHERE account_id = $1 AND state = 'refused' AND replay IS NOT NULL "
            "AND id NOT IN (SELECT id FROM replay_queue WHERE account_id = $1 AND state = 'refused' "
            "AND replay IS NOT NULL ORDER BY id DESC LIMIT $2)",
            {account, std::to_string(kRefusedTextsKept)});
        if (settings.log) settings.log("verify: replay " + id + " of account " + account + " refused: " + o.reason);
      }
      return Took::one;
    });
  } catch (const Unavailable&) {
    return Took::verifier_down;
  }
}

// ---------------------------------------------------------------- the workers

VerifyWorkers::VerifyWorkers(Database& db, std::shared_ptr<Verifier> verifier, QueueSettings settings, int threads)
    : db_(db), verifier_(std::move(verifier)), settings_(std::move(settings)) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

VerifyWorkers::~VerifyWorkers() {
  stop_ = true;
  for (std::thread& t : threads_) t.join();
}

void VerifyWorkers::run() {
  while (!stop_) {
    Took took = Took::verifier_down;
    try {
      auto c = db_.lease();
      took = verify_next(*c, *verifier_, settings_);
    } catch (const std::exception& e) {
      if (settings_.log) settings_.log(std::string("verify: ") + e.what());
    }
    if (took == Took::one) {
      ++done_;
      continue;
    }
    // Nothing to take: look again soon, without keeping a connection. A
    // verifier or database that fails is tried again only after a while.
    const int pauses = took == Took::nothing ? 5 : 250;
    for (int i = 0; i < pauses && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace pm::server
