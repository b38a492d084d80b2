// A board the server checks: the replays of a player's wins go with their
// score submits, wait in the queue, and only those the verifier re-simulates
// to the end raise the player's place; any number of processes share the queue.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "../support/recorded_visit.h"
#include "app/win_replay.h"
#include "server/replay_queue.h"
#include "server_fixture.h"

namespace pm::server::test {
namespace {

constexpr const char* kPassword = "correct horse";

class ServerVerifyTest : public ServerTest {
 protected:
  ApiSettings checked() const {
    ApiSettings s = quick_settings();
    s.checked_boards = {0};
    return s;
  }
  std::string player(Client& c, const std::string& name) {
    EXPECT_EQ(c.sign_up(name, kPassword).status, 201);
    return c.log_in(name, kPassword);
  }
  // The queue run dry by this process's verifier.
  int verify_all(TestServer& server, Verifier& verifier, const QueueSettings& settings = {}) {
    auto c = server.db().lease();
    int n = 0;
    while (verify_next(*c, verifier, settings) == Took::one) ++n;
    return n;
  }
};

// The replays of the tests, recorded once: a visit with one win before its last play.
const app::Replay& winning_visit() {
  static const app::Replay visit = pm::test::recorded_visit();
  return visit;
}

std::string win_text() { return app::write_replay(pm::test::recorded_win(winning_visit())); }

ProcessVerifier real_verifier() { return ProcessVerifier(PURUMOCHI_VERIFY, std::chrono::seconds(20)); }

TEST_F(ServerVerifyTest, AGenuineWinRaisesTheBoardByOneAndAForgedOneIsRefused) {
  TestServer server(database_->conninfo(), checked());
  Client c(server.port());
  const std::string token = player(c, "Mochi");
  ProcessVerifier verifier = real_verifier();
  std::vector<std::string> log;
  QueueSettings settings;
  settings.log = [&](const std::string& line) { log.push_back(line); };

  // The game reports 1 owned and sends the win: nothing counts before it is verified.
  Reply sent = c.post("/v1/boards/0/scores", {{"score", 1}, {"replays", {win_text()}}}, token);
  ASSERT_EQ(sent.status, 200) << sent.text;
  EXPECT_EQ(sent.body["best"], 0.0);
  EXPECT_EQ(sent.body["queued"], 1);
  EXPECT_EQ(sent.body["waiting"], 1);
  EXPECT_EQ(verify_all(server, verifier, settings), 1);
  EXPECT_EQ(c.get("/v1/boards/0", token).body["me"]["score"], 1.0);

  // A win edited in: the first play (a miss) with the winning play's end
  // state written over its own.
  app::Replay forged = app::cut_after_play(winning_visit(), 1);
  forged.plays[0].state = winning_visit().plays[pm::test::kWinningPlay - 1].state;
  Reply again = c.post("/v1/boards/0/scores", {{"score", 2}, {"replays", {app::write_replay(forged)}}}, token);
  EXPECT_EQ(again.body["best"], 1.0);  // the claim of 2 is held at the one verified win
  // The same genuine replay sent again (a lost reply's retry) is not queued twice.
  Reply retry = c.post("/v1/boards/0/scores", {{"score", 2}, {"replays", {win_text()}}}, token);
  EXPECT_EQ(retry.body["duplicates"], 1);
  EXPECT_EQ(verify_all(server, verifier, settings), 1);
  Reply me = c.get("/v1/boards/0", token);
  EXPECT_EQ(me.body["me"]["score"], 1.0);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("refused: play 1 departs"), std::string::npos) << log[0];
  EXPECT_EQ(log[0].find(token), std::string::npos);

  // A replay from another build is refused with its reason, kept for a look.
  app::Replay other = pm::test::recorded_win(winning_visit());
  other.build.version = "0.0.1";
  c.post("/v1/boards/0/scores", {{"score", 2}, {"replays", {app::write_replay(other)}}}, token);
  EXPECT_EQ(verify_all(server, verifier, settings), 1);
  auto db = server.db().lease();
  Rows rows = db->exec("SELECT state, reason, wins, replay IS NULL FROM replay_queue ORDER BY id");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows.text(0, 0), "verified");
  EXPECT_EQ(rows.text(0, 3), "t");  // a verified replay's text is let go
  EXPECT_EQ(rows.text(1, 0), "refused");
  EXPECT_EQ(rows.text(2, 0), "refused");
  EXPECT_NE(rows.text(2, 1).find("recorded by purumochi 0.0.1"), std::string::npos) << rows.text(2, 1);
  EXPECT_EQ(rows.text(2, 3), "f");

  // Selling lowers the place at once; winning more than is claimed raises it only to the claim.
  EXPECT_EQ(c.post("/v1/boards/0/scores", {{"score", 0}}, token).body["best"], 0.0);
  EXPECT_EQ(c.get("/v1/boards/0", token).body["me"]["score"], 0.0);
}

TEST_F(ServerVerifyTest, OldStyleSubmitsAndWhatTheQueueRefusesToTake) {
  TestServer server(database_->conninfo(), checked());
  Client c(server.port());
  const std::string token = player(c, "Dango");
  // A submit without replays is taken (200) as a claim: on a checked board it
  // cannot rise above the verified wins; another board keeps the best as before.
  Reply old = c.post("/v1/boards/0/scores", {{"score", 9}}, token);
  EXPECT_EQ(old.status, 200);
  EXPECT_EQ(old.body["best"], 0.0);
  EXPECT_EQ(old.body["verified_wins"], 0);
  EXPECT_EQ(c.post("/v1/boards/5/scores", {{"score", 9}, {"replays", {win_text()}}}, token).body["best"], 9.0);

  struct Case {
    const char* what;
    nlohmann::json body;
    const char* code;
  };
  const Case cases[] = {
      {"replays not a list", {{"score", 1}, {"replays", "purumochi-replay 1"}}, "invalid_replay"},
      {"a replay not text", {{"score", 1}, {"replays", {5}}}, "invalid_replay"},
      {"no replay at all", {{"score", 1}, {"replays", {"hello"}}}, "invalid_replay"},
      {"too many at once", {{"score", 1}, {"replays", std::vector<std::string>(17, "purumochi-replay 1\n")}}, "invalid_replay"},
  };
  for (const Case& k : cases) EXPECT_EQ(c.post("/v1/boards/0/scores", k.body, token).code(), k.code) << k.what;

  // Beyond 64 waiting replays a player is told to wait (429), and nothing of that submit is queued.
  for (int i = 0; i < 4; ++i) {
    std::vector<std::string> sixteen;
    for (int j = 0; j < 16; ++j) sixteen.push_back("purumochi-replay 1\n# " + std::to_string(i * 16 + j) + "\n");
    ASSERT_EQ(c.post("/v1/boards/0/scores", {{"score", 1}, {"replays", sixteen}}, token).body["queued"], 16);
  }
  Reply full = c.post("/v1/boards/0/scores", {{"score", 1}, {"replays", {"purumochi-replay 1\n# more\n"}}}, token);
  EXPECT_EQ(full.status, 429);
  EXPECT_EQ(full.code(), "replays_waiting");
  auto db = server.db().lease();
  EXPECT_EQ(db->exec("SELECT count(*) FROM replay_queue").integer(0, 0), 64);
}

// Counts what it is given and says every replay won once, at a cost.
class CountingVerifier final : public Verifier {
 public:
  explicit CountingVerifier(int cpu_ms = 1) : cpu_ms_(cpu_ms) {}
  VerifyOutcome verify(const std::string& replay) override {
    {
      std::lock_guard lock(mutex_);
      seen_.insert(replay).second ? ++distinct_ : ++twice_;
    }
    VerifyOutcome o;
    o.kind = VerifyOutcome::Kind::verified;
    o.plays = o.wins = 1;
    o.cpu_ms = cpu_ms_;
    return o;
  }
  int distinct() const { return distinct_; }
  int twice() const { return twice_; }

 private:
  int cpu_ms_;
  std::mutex mutex_;
  std::set<std::string> seen_;
  std::atomic<int> distinct_{0}, twice_{0};
};

// A purumochi-server program run as a process of its own, until the object goes.
class ServerProcess {
 public:
  explicit ServerProcess(const std::vector<std::string>& args) {
    std::vector<std::string> all{PURUMOCHI_SERVER};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    EXPECT_EQ(::posix_spawn(&pid_, argv[0], &quiet, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&quiet);
  }
  ~ServerProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

 private:
  pid_t pid_ = 0;
};

TEST_F(ServerVerifyTest, TwoServerProcessesShareTheQueueWithNoneVerifiedTwiceOrLost) {
  // PURUMOCHI_SHARED_REPLAYS=1000 for the long run.
  const char* env = std::getenv("PURUMOCHI_SHARED_REPLAYS");
  const int total = env ? std::max(1, std::atoi(env)) : 50;
  // A stand-in verifier that writes down every replay it is given, once a line.
  app::TempDir dir;
  const auto seen = dir.path() / "seen";
  const auto script = dir.path() / "verify";
  std::ofstream(script) << "#!/bin/sh\ntail -n 1 >> '" << seen.string() << "'\necho verified 1 1\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);

  TestServer front(database_->conninfo(), checked());
  Client c(front.port());
  // Players enough that none has more than 64 waiting.
  const int players = std::max(10, total / 20);
  std::vector<std::string> tokens;
  for (int p = 0; p < players; ++p) tokens.push_back(player(c, "P" + std::to_string(p)));
  {
    // Two programs verify (on ports of their own) while the queue fills.
    const std::vector<std::string> args{"--database", database_->conninfo(), "--port", "0", "--verify-workers", "3",
                                        "--verifier", script.string(), "--hash-workers", "1", "--db-pool", "6",
                                        "--access-log", "/dev/null"};
    ServerProcess one(args), two(args);
    for (int i = 0; i < total; ++i) {
      const std::string replay = "purumochi-replay 1\n# " + std::to_string(i) + "\n";
      ASSERT_EQ(c.post("/v1/boards/0/scores", {{"score", 1000}, {"replays", {replay}}}, tokens[i % players]).status, 200);
    }
    auto db = front.db().lease();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (db->exec("SELECT count(*) FROM replay_queue WHERE state = 'queued'").integer(0, 0) > 0 &&
           std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::ifstream in(seen);
  std::multiset<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.insert(line);
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(total));  // none verified twice
  for (int i = 0; i < total; ++i) EXPECT_EQ(lines.count("# " + std::to_string(i)), 1u) << i;  // none lost
  auto db = front.db().lease();
  EXPECT_EQ(db->exec("SELECT count(*) FROM replay_queue WHERE state = 'verified'").integer(0, 0), total);
  EXPECT_EQ(db->exec("SELECT count(DISTINCT done_by) FROM replay_queue").integer(0, 0), 2);
  EXPECT_EQ(db->exec("SELECT sum(verified_wins) FROM checked_totals").integer(0, 0), total);
  EXPECT_EQ(db->exec("SELECT sum(score) FROM scores WHERE board = 0").integer(0, 0), total);
}

TEST_F(ServerVerifyTest, APlayerGetsOnlyTheirCpuAMinuteAndOthersGoOnMeanwhile) {
  TestServer server(database_->conninfo(), checked());
  Client c(server.port());
  const std::string busy = player(c, "Busy"), junk = player(c, "Junk"), other = player(c, "Other");
  auto send = [&](const std::string& token, const std::string& tag) {
    c.post("/v1/boards/0/scores", {{"score", 9}, {"replays", {"purumochi-replay 1\n# " + tag + "\n"}}}, token);
  };
  for (int i = 0; i < 5; ++i) send(busy, "busy " + std::to_string(i));
  send(other, "other");
  auto waiting = [&] {
    auto db = server.db().lease();
    Rows rows = db->exec(
        "SELECT a.name, count(*) FROM replay_queue q JOIN accounts a ON a.id = q.account_id "
        "WHERE q.state = 'queued' GROUP BY a.name ORDER BY a.name");
    std::map<std::string, long long> out;
    for (std::size_t i = 0; i < rows.size(); ++i) out[rows.text(i, 0)] = rows.integer(i, 1);
    return out;
  };
  QueueSettings settings;
  settings.cpu_per_minute = std::chrono::milliseconds(250);
  CountingVerifier costly(150);
  // Busy's first two start under 250 ms (the second at 150); then only Other's is taken.
  EXPECT_EQ(verify_all(server, costly, settings), 3);
  EXPECT_EQ(waiting(), (std::map<std::string, long long>{{"Busy", 3}}));
  // A replay refused at once still costs 100 ms of the minute: junk cannot flood the queue.
  for (int i = 0; i < 5; ++i) send(junk, "junk " + std::to_string(i));
  CountingVerifier cheap(1);
  EXPECT_EQ(verify_all(server, cheap, settings), 3);
  EXPECT_EQ(waiting(), (std::map<std::string, long long>{{"Busy", 3}, {"Junk", 2}}));
  // A minute on, their time is theirs again (moved back rather than waited for).
  {
    auto db = server.db().lease();
    db->exec("UPDATE replay_queue SET done_at = done_at - interval '61 seconds' WHERE done_at IS NOT NULL");
  }
  EXPECT_EQ(verify_all(server, costly, settings), 4);
}

// The verifier process as the queue runs it, with stand-in programs: what
// one that spins, babbles or peeks at what the server holds gets.
TEST(ProcessVerifierTest, ABadVerifierIsRefusedAndTheChildSeesNothingOfTheServer) {
  app::TempDir dir;
  auto program = [&](const std::string& name, const std::string& body) {
    const auto path = dir.path() / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path.string();
  };
  // What a server holds: a secret in its environment, sockets open without close-on-exec.
  ::setenv("PURUMOCHI_TEST_SECRET", "hunter2", 1);
  int held[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, held), 0);
  struct Case {
    const char* what;
    std::string program;
    VerifyOutcome::Kind kind;
    std::string says;
  };
  const Case cases[] = {
      {"spins past its CPU", program("spin", "while :; do :; done"), VerifyOutcome::Kind::refused,
       "took more than 1 s"},
      {"says nothing useful", program("babble", "cat >/dev/null; echo hello"), VerifyOutcome::Kind::refused,
       "gave no verdict"},
      {"reads the replay and counts what it was given",
       program("peek", "n=$(wc -c); echo \"refused $n bytes, $(env | grep -c hunter2) secrets, "
                       "$(ls -l /proc/$$/fd | grep -c socket) sockets\""),
       VerifyOutcome::Kind::refused, "19 bytes, 0 secrets, 0 sockets"},
      {"cannot be started", (dir.path() / "missing").string(), VerifyOutcome::Kind::unavailable, "cannot run"},
      // Its verdict given, it lingers: killed at the deadline (4 x 1 s + 2 s), not waited for.
      {"lingers after its verdict", program("linger", "cat >/dev/null; echo 'verified 1 1'; exec >&- sleep 60"),
       VerifyOutcome::Kind::refused, "not verified within 6 s"},
      // Gone before the replay is written: the write fails, and this process lives on.
      {"leaves without reading", program("leave", "echo refused early"), VerifyOutcome::Kind::refused, "early"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProcessVerifier verifier(c.program, std::chrono::seconds(1));
    const std::string replay = std::string(c.what).starts_with("leaves") ? std::string(1 << 20, 'r') : "purumochi-replay 1\n";
    const VerifyOutcome o = verifier.verify(replay);
    EXPECT_EQ(o.kind, c.kind);
    EXPECT_NE(o.reason.find(c.says), std::string::npos) << o.reason;
  }
  ::unsetenv("PURUMOCHI_TEST_SECRET");
  ::close(held[0]);
  ::close(held[1]);
}

}  // namespace
}  // namespace pm::server::test
