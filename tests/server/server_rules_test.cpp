// The server's rules that need no database: names, the date endpoint's
// clock, tokens, the hash workers' queue and the configuration.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "server/hash_queue.h"
#include "server/names.h"
#include "server/secrets.h"
#include "server/server_config.h"
#include "server/zone_clock.h"

namespace pm::server {
namespace {

// Each test calls the server's functions directly and compares what they return, with no listener
// running. The tests share no variables, and the two that need the secrets code call
// init_secrets() themselves, so each can run alone or in a different order. Only the queue test
// starts threads, and it steers them by polling the queue's own waiting count. Only the
// configuration test writes to disk, rewriting one file case after case.
TEST(ServerNames, OneKeyRegardlessOfCaseAndWidth) {
  // Each row: names that must be one account.
  const std::vector<std::vector<std::string>> same = {
      {"x", "X", "ｘ", "Ｘ"},
      {"Straße", "STRASSE", "strasse"},
      {"ﾌﾟﾙﾓﾁ", "プルモチ"},
      {"ab", "a\u200Bb"},  // a zero-width space folds away
  };
  // Each name is compared with the first of its row, which is enough to show that the whole row
  // shares one key.
  for (const auto& group : same)
    for (const auto& name : group) EXPECT_EQ(name_key(name), name_key(group[0])) << name;
  EXPECT_NE(name_key("ぷるもち"), name_key("プルモチ"));  // hiragana and katakana stay apart
}

TEST(ServerNames, RefusedNames) {
  struct Case {
    std::string name;
    NameProblem problem;
  };
  // The explicit length 3 keeps the NUL inside the name; built from the bare literal, the string
  // would stop at "a" and be accepted. The 64 and 65 letter rows sit on either side of the length
  // limit. The lone zero-width space is not an empty string, but nothing of it is left once
  // folded, hence empty_key rather than empty.
  const Case cases[] = {
      {"", NameProblem::empty},
      {"x ", NameProblem::outer_space},
      {" x", NameProblem::outer_space},
      {"\u3000x", NameProblem::outer_space},  // an ideographic space
      {"a\tb", NameProblem::forbidden_character},
      {"a\nb", NameProblem::forbidden_character},
      {std::string("a\0b", 3), NameProblem::forbidden_character},
      {"evil\u202Egnp.exe", NameProblem::forbidden_character},  // right-to-left override
      {"a\u2066b", NameProblem::forbidden_character},           // isolate
      {"a\u2028b", NameProblem::forbidden_character},           // line separator
      {"\xff\xfe", NameProblem::not_utf8},
      {"\xe3\x81", NameProblem::not_utf8},  // cut short
      {"\u200B", NameProblem::empty_key},
      {std::string(65, 'a'), NameProblem::too_long},
      {std::string(64, 'a'), NameProblem::none},
      {"a b", NameProblem::none},
      {"ぷるもち太郎", NameProblem::none},
      {"'; DROP TABLE accounts; --", NameProblem::none},  // only text: statements are bound
  };
  for (const Case& c : cases) EXPECT_EQ(check_name(c.name), c.problem) << c.name;
}

TEST(ServerZoneClock, TellsTheServerTimeInTheZone) {
  using namespace std::chrono;
  // 2026-03-08 10:30:05 UTC: New York has just moved to summer time.
  const sys_seconds at = sys_days{year{2026} / 3 / 8} + hours{10} + minutes{30} + seconds{5};
  EXPECT_EQ(ZoneClock("Asia/Tokyo").text(at), "2026-03-08 19:30:05");
  EXPECT_EQ(ZoneClock("UTC").text(at), "2026-03-08 10:30:05");
  EXPECT_EQ(ZoneClock("America/New_York").text(at), "2026-03-08 06:30:05");
  // Ten hours earlier is 00:30:05 UTC, before the 07:00 UTC change, so the offset is -5 and the
  // date falls back a day; the line above has -4. The offset must come from the instant asked
  // about, not be fixed per zone.
  EXPECT_EQ(ZoneClock("America/New_York").text(at - hours{10}), "2026-03-07 19:30:05");
  // The endpoint's 20:00 is where the game's bonus day turns.
  EXPECT_EQ(ZoneClock("Asia/Tokyo").text(sys_days{year{2026} / 12 / 31} + hours{11}), "2026-12-31 20:00:00");
  // An unknown zone fails in the constructor, before a time is ever asked for.
  EXPECT_THROW(ZoneClock("Mars/Olympus"), std::invalid_argument);
  EXPECT_THROW(ZoneClock(""), std::invalid_argument);
}

TEST(ServerTokens, RandomAndStoredOnlyAsDigests) {
  init_secrets();
  const std::string a = new_token(), b = new_token();
  EXPECT_NE(a, b);
  EXPECT_TRUE(looks_like_token(a));
  EXPECT_EQ(token_digest(a).size(), 64u);
  EXPECT_NE(token_digest(a), token_digest(b));
  // The first three have a wrong length: empty, one short, one long. The last two have the right
  // length, so only their final character can get them refused.
  for (const std::string& bad : {std::string(""), a.substr(1), a + "A", a.substr(1) + "=", a.substr(1) + "'"})
    EXPECT_FALSE(looks_like_token(bad)) << bad;
}

TEST(ServerPasswords, OnlyArgon2idHashesVerify) {
  init_secrets();
  const std::string hash = hash_password("correct horse");
  // rfind with position 0 can match only at the start, so this checks the prefix: the algorithm
  // and its cost settings, without the part that differs from hash to hash.
  EXPECT_EQ(hash.rfind("$argon2id$v=19$m=19456,t=2,p=1$", 0), 0u) << hash;
  EXPECT_TRUE(verify_password(hash, "correct horse"));
  EXPECT_FALSE(verify_password(hash, "correct horsE"));
  // A stored value that is not a hash must not match even a password equal to it.
  EXPECT_FALSE(verify_password("plain", "plain"));
}

TEST(ServerHashQueue, AFreedWorkerGoesToTheLongestWaiter) {
  using std::chrono::milliseconds;
  // With a single worker, held here first, both threads below have to queue.
  HashQueue q(1);
  ASSERT_TRUE(q.take(milliseconds(0)));
  std::mutex mutex;
  std::vector<int> order;
  std::promise<void> done[2];
  auto in_line = [&](int who) {
    return std::thread([&, who] {
      if (!q.take(std::chrono::hours(1))) return;
      {
        std::lock_guard lock(mutex);
        order.push_back(who);
      }
      // Holding the worker until told otherwise lets the test look at the queue between one
      // hand-over and the next.
      done[who].get_future().wait();
      q.give_back();
    });
  };
  // There is no time limit: a condition that never comes true hangs the test instead of failing
  // it.
  auto until = [&](auto ready) {
    while (!ready()) std::this_thread::yield();
  };
  auto taken = [&] {
    std::lock_guard lock(mutex);
    return order.size();
  };
  std::thread first = in_line(0);
  // Starting a thread does not fix when it reaches the queue, so the second starts only once the
  // first is counted as waiting.
  until([&] { return q.waiting() == 1; });
  std::thread second = in_line(1);
  until([&] { return q.waiting() == 2; });

  EXPECT_FALSE(q.take(milliseconds(1)));  // one that gives up leaves the line
  EXPECT_EQ(q.waiting(), 2u);
  q.give_back();
  // This holds even if the first thread has not woken yet: the freed worker is already promised to
  // it.
  EXPECT_FALSE(q.take(milliseconds(0)));  // the worker went to the first in line, not to a newcomer
  until([&] { return taken() == 1; });
  done[0].set_value();
  until([&] { return taken() == 2; });
  // Read without the lock: both pushes were seen under it by taken(), and neither thread writes
  // again.
  EXPECT_EQ(order, (std::vector<int>{0, 1}));
  done[1].set_value();
  first.join();
  second.join();
  EXPECT_EQ(q.waiting(), 0u);
  EXPECT_TRUE(q.take(milliseconds(0)));  // all given back
  q.give_back();
}

TEST(ServerConfig, FlagsWinOverTheFileAndBadLinesAreNamed) {
  const auto file = std::filesystem::temp_directory_path() / ("pm_server_conf_" + std::to_string(::getpid()));
  {
    // The inner scope closes the stream, so the text is on disk before the parser opens the file.
    std::ofstream out(file);
    out << "# the test's server\nport = 9000\ntime-zone = \"UTC\"\ndatabase = dbname=game host=/run\n";
  }
  ServerConfig c;
  // The file says 9000 and the flag 9100, so the flag wins. The quotes around UTC are dropped, and
  // the database value keeps its own equals signs.
  EXPECT_EQ(parse_server_args({"--config", file.string(), "--port", "9100"}, c), "");
  EXPECT_EQ(c.front.port, 9100);
  EXPECT_EQ(c.api.time_zone, "UTC");
  EXPECT_EQ(c.database, "dbname=game host=/run");

  struct Bad {
    std::string text;
    std::string says;
  };
  const Bad bad[] = {
      {"port = 9000\nport = 9001\n", ":2: 'port' is set twice"},
      {"colour = red\n", ":1: unknown key 'colour'"},
      {"\nport = lots\n", ":2: port: 'lots' is not a whole number"},
      {"just words\n", ":1: expected key = value"},
  };
  for (const Bad& b : bad) {
    {
      // Opening the stream again truncates the file, so each case stands alone.
      std::ofstream out(file);
      out << b.text;
    }
    ServerConfig d;
    EXPECT_NE(parse_server_args({"--config", file.string()}, d).find(b.says), std::string::npos) << b.text;
  }
  ServerConfig d;
  EXPECT_NE(parse_server_args({"--port", "70000"}, d), "");
  EXPECT_NE(parse_server_args({"--no-such"}, d), "");
  EXPECT_NE(parse_server_args({"--port"}, d), "");
  EXPECT_NE(parse_server_args({"--bogus"}, d).find("--bogus"), std::string::npos);
  // A repeated flag is no error, unlike a repeated key in the file: the last one wins, in either
  // spelling.
  ServerConfig twice;
  EXPECT_EQ(parse_server_args({"--port", "8700", "--port=8800"}, twice), "");
  EXPECT_EQ(twice.front.port, 8800);
  EXPECT_NE(parse_server_args({"--port", "8700", "stray"}, d).find("stray"), std::string::npos);
  ServerConfig v, h;
  EXPECT_EQ(parse_server_args({"--version"}, v), "");
  EXPECT_TRUE(v.version);
  EXPECT_EQ(parse_server_args({"--port", "1", "--help"}, h), "");
  EXPECT_TRUE(h.help);
  EXPECT_NE(server_usage().find("--allow-origins"), std::string::npos);

  // Origins as browsers send them, nothing else.
  ServerConfig o;
  EXPECT_EQ(parse_server_args({"--allow-origins", "https://game.example.org, http://127.0.0.1:8080"}, o), "");
  EXPECT_EQ(o.front.allowed_origins,
            (std::vector<std::string>{"https://game.example.org", "http://127.0.0.1:8080"}));
  // In turn: no scheme, a trailing slash, a path, a scheme other than http or https, and a capital
  // in the host.
  for (const char* bad : {"game.example.org", "https://game.example.org/", "https://game.example.org/play",
                          "ftp://x.example", "https://Game.example.org"})
    EXPECT_NE(parse_server_args({"--allow-origins", bad}, o), "") << bad;

  // Checked boards: 0 unless told; "none" turns checking off.
  ServerConfig b, none;
  EXPECT_EQ(b.checked_boards, std::set<int>{0});
  // Commas and spaces both separate numbers.
  EXPECT_EQ(parse_server_args({"--checked-boards", "0, 3 7"}, b), "");
  EXPECT_EQ(b.checked_boards, (std::set<int>{0, 3, 7}));
  EXPECT_EQ(parse_server_args({"--checked-boards", "none"}, none), "");
  EXPECT_TRUE(none.checked_boards.empty());
  for (const char* bad : {"-1", "x", "1000000000"})
    EXPECT_NE(parse_server_args({"--checked-boards", bad}, b).find("not a board number"), std::string::npos) << bad;
  // The checks above are all EXPECT, so a failed one still lets the test reach this removal.
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace pm::server
