// The API end to end: real HTTP, real PostgreSQL, real hashing.
#include <atomic>
#include <mutex>
#include <thread>

#include "server/migrations.h"
#include "server/secrets.h"
#include "server_fixture.h"

namespace pm::server::test {
namespace {

// At thirteen characters this is above the eight-character minimum, so a sign-up that uses it can
// only be refused for some other reason, such as its name.
constexpr const char* kPassword = "correct horse";

class ServerApiTest : public ServerTest {};

TEST_F(ServerApiTest, TwoProcessesServeOneDatabase) {
  // Both servers get the same connection string, and the requests alternate between them: the
  // account is made through a and the session through b. What one has accepted must therefore be
  // visible to the other through the database.
  TestServer a(database_->conninfo(), quick_settings()), b(database_->conninfo(), quick_settings());
  Client on_a(a.port()), on_b(b.port());
  ASSERT_EQ(on_a.sign_up("Mochi", kPassword).status, 201);
  const std::string token = on_b.log_in("mochi", kPassword);  // the name's case does not matter
  ASSERT_FALSE(token.empty());
  Reply me = on_a.get("/v1/me", token);  // a session made by b holds on a
  EXPECT_EQ(me.status, 200);
  EXPECT_EQ(me.body["user"]["name"], "Mochi");

  ASSERT_EQ(on_b.sign_up("Dango", kPassword).status, 201);
  const std::string dango = on_a.log_in("Dango", kPassword);
  EXPECT_EQ(on_a.post("/v1/boards/0/scores", {{"score", 4}}, token).status, 200);
  EXPECT_EQ(on_b.post("/v1/boards/0/scores", {{"score", 9}}, dango).status, 200);
  // Both servers are asked with Mochi's token, so "me" is Mochi on each: 4 points against Dango's
  // 9 gives rank 2, whichever server took the score.
  for (Client* c : {&on_a, &on_b}) {
    Reply board = c->get("/v1/boards/0?top=10", token);
    ASSERT_EQ(board.status, 200);
    ASSERT_EQ(board.body["entries"].size(), 2u);
    EXPECT_EQ(board.body["entries"][0]["name"], "Dango");
    EXPECT_EQ(board.body["entries"][1]["name"], "Mochi");
    EXPECT_EQ(board.body["me"]["rank"], 2);
  }
}

TEST_F(ServerApiTest, TwentyClientsSignUpOneNameAtOnceAndExactlyOneWins) {
  TestServer server(database_->conninfo(), quick_settings());
  // Spellings of one name: case and width do not make another account.
  const std::string spellings[] = {"Purin", "purin", "PURIN", "ｐｕｒｉｎ", "Ｐｕｒｉｎ"};
  // Twenty threads raise these counters at once, hence atomics; the string next to them is not
  // atomic and is only appended to under the mutex.
  std::atomic<int> created{0}, taken{0}, other{0};
  std::mutex mutex;
  std::string others;
  std::vector<std::thread> clients;
  for (int i = 0; i < 20; ++i)
    clients.emplace_back([&, i] {
      Client c(server.port());
      // i % 5 gives each of the five spellings to four clients, so the race is run between equal
      // spellings as well as between different ones.
      Reply r = c.sign_up(spellings[i % 5], kPassword);
      if (r.status == 201) ++created;
      else if (r.status == 409 && r.code() == "name_taken") ++taken;
      else {
        // Anything but a 201 or a 409 name_taken lands here with its status and text, which the
        // check on `other` prints if it fails.
        ++other;
        std::lock_guard lock(mutex);
        others += std::to_string(r.status) + " " + r.text + "\n";
      }
    });
  // The counters and `others` are read without the lock below, which is only right once every
  // thread has been joined.
  for (auto& t : clients) t.join();
  EXPECT_EQ(created, 1);
  EXPECT_EQ(taken, 19);
  EXPECT_EQ(other, 0) << others;
  auto c = server.db().lease();
  // Counting the rows as well catches an account that was stored although its client was told
  // something else.
  EXPECT_EQ(c->exec("SELECT count(*) FROM accounts").integer(0, 0), 1);
}

TEST_F(ServerApiTest, SignUpRefusesBadNamesAndPasswordsWithTheirTexts) {
  TestServer server(database_->conninfo(), quick_settings());
  Client c(server.port());
  // This account has to exist before the table runs: its first two cases, the capital and the
  // full-width x, expect a 409 against it.
  ASSERT_EQ(c.sign_up("x", kPassword).status, 201);
  struct Case {
    std::string name, password;
    int status;
    std::string code, message;
  };
  // The name cases use a good password, so only the name can be at fault. Lengths sit one past
  // their limits: 65 letters against 64, 7 password characters against 8, 1025 against 1024. "x "
  // must be refused for its space, not trimmed into the name already taken.
  const Case cases[] = {
      {"X", kPassword, 409, "name_taken", "このユーザー名はすでに使われています"},
      {"ｘ", kPassword, 409, "name_taken", "このユーザー名はすでに使われています"},
      {"x ", kPassword, 400, "name_spaces", "ユーザー名の前後に空白は使えません"},
      {"", kPassword, 400, "name_required", "ユーザー名を入力してください"},
      {"a\u202Eb", kPassword, 400, "invalid_name", "ユーザー名に使えない文字が含まれています"},
      {"a\x01", kPassword, 400, "invalid_name", "ユーザー名に使えない文字が含まれています"},
      {std::string(65, 'n'), kPassword, 400, "name_too_long", "ユーザー名が長すぎます（半角64文字、全角21文字まで）"},
      {"short", "", 400, "password_required", "パスワードを入力してください"},
      {"short", "1234567", 400, "password_too_short", "パスワードは半角8文字以上にしてください"},
      {"long", std::string(1025, 'p'), 400, "password_too_long", "パスワードが長すぎます"},
  };
  for (const Case& k : cases) {
    Reply r = c.sign_up(k.name, k.password);
    EXPECT_EQ(r.status, k.status) << k.name;
    EXPECT_EQ(r.code(), k.code) << k.name;
    EXPECT_EQ(r.body["error"]["message"], k.message) << k.name;
  }
  // The bounds themselves are accepted.
  EXPECT_EQ(c.sign_up("eight", "12345678").status, 201);
  // The longest password allowed is also used to log in, so the upper bound is shown to hold on
  // both routes.
  EXPECT_EQ(c.sign_up("kilo", std::string(1024, 'p')).status, 201);
  EXPECT_FALSE(c.log_in("kilo", std::string(1024, 'p')).empty());
}

TEST_F(ServerApiTest, UnknownNameAndWrongPasswordAnswerAlike) {
  TestServer server(database_->conninfo(), quick_settings());
  Client c(server.port());
  ASSERT_EQ(c.sign_up("Kinako", kPassword).status, 201);
  Reply unknown, wrong;
  c.log_in("Nobody", kPassword, &unknown);
  // The third argument receives the whole reply, so the comparison below covers the complete body,
  // error code and message included, not just the status.
  c.log_in("Kinako", "wrong password", &wrong);
  EXPECT_EQ(unknown.status, 401);
  EXPECT_EQ(unknown.text, wrong.text);
  EXPECT_EQ(wrong.body["error"]["message"], "ユーザー名またはパスワードが違います");
}

TEST_F(ServerApiTest, LockOutAfterTenFailuresSurvivesARestart) {
  ApiSettings settings = quick_settings();
  auto server = std::make_unique<TestServer>(database_->conninfo(), settings);
  {
    Client c(server->port());
    ASSERT_EQ(c.sign_up("Warabi", kPassword).status, 201);
    // All ten wrong guesses must still be answered as wrong credentials; the lock first shows on
    // the attempt after the tenth.
    for (int i = 0; i < 10; ++i) {
      Reply r;
      c.log_in("Warabi", "guess " + std::to_string(i), &r);
      ASSERT_EQ(r.code(), "wrong_credentials") << i;
    }
    // An unknown name is locked alike, so the lock tells nothing either.
    for (int i = 0; i < 10; ++i) c.log_in("Ghost", "guess " + std::to_string(i));
  }
  // The right-hand side is built before the old server is destroyed, so the two overlap for a
  // moment. The new one has seen none of the failures itself and must find the lock in the
  // database.
  server = std::make_unique<TestServer>(database_->conninfo(), settings);
  Client c(server->port());
  Reply locked, ghost;
  EXPECT_TRUE(c.log_in("warabi", kPassword, &locked).empty());  // even the right password
  EXPECT_EQ(locked.status, 429);
  EXPECT_EQ(locked.code(), "locked");
  EXPECT_EQ(locked.body["error"]["message"],
            "ログインの失敗が続いたため、しばらくログインできません。15分後にもう一度お試しください");
  c.log_in("Ghost", kPassword, &ghost);
  EXPECT_EQ(ghost.text, locked.text);
  // Once the lock is over the right password works again.
  {
    auto db = server->db().lease();
    // Moving the end of the lock into the past replaces a wait of fifteen minutes. There is no
    // WHERE, so the locks of both names end. The block hands the connection back before the next
    // log-in.
    db->exec("UPDATE login_address_locks SET locked_until = now() - interval '1 second'");
  }
  EXPECT_FALSE(c.log_in("Warabi", kPassword).empty());
}

TEST_F(ServerApiTest, FailuresFromOtherAddressesCannotLockTheOwnerOut) {
  ApiSettings settings = quick_settings();
  // The slow-down starts at 30 failures, fewer than the 40 this test makes (four addresses with
  // ten guesses each), so the owner's log-in below is sure to meet the 400 ms delay.
  settings.name_slow_after = 30;
  settings.name_delay = std::chrono::milliseconds(400);
  FrontSettings front = TestServer::any_port();
  front.trust_proxy = true;  // each request says where it comes from
  TestServer server(database_->conninfo(), settings, front);
  // The requests are posted directly so that each can carry its own X-Forwarded-For address.
  httplib::Client http("127.0.0.1", server.port());
  http.set_read_timeout(30, 0);
  auto log_in = [&](const std::string& from, const std::string& name, const std::string& password) {
    const nlohmann::json body = {{"name", name}, {"password", password}};
    auto r = http.Post("/v1/sessions", {{"X-Forwarded-For", from}}, body.dump(), "application/json");
    // Status 0 means that no reply came, so a broken connection fails the comparison instead of
    // dereferencing an empty result.
    return std::make_pair(r ? r->status : 0, r ? r->body : std::string());
  };
  ASSERT_EQ(Client(server.port()).sign_up("Kuromitsu", kPassword).status, 201);

  std::string locked_text;
  for (int a = 0; a < 4; ++a) {
    const std::string attacker = "192.0.2." + std::to_string(a + 1);
    // The fourth address makes failures 31 to 40, past the point where the name is slowed, and
    // must still get 401: the delay changes when the answer comes, not what it is.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(log_in(attacker, "Kuromitsu", "guess " + std::to_string(i)).first, 401);
    auto [status, text] = log_in(attacker, "Kuromitsu", kPassword);  // the attacker's address is locked
    EXPECT_EQ(status, 429);
    locked_text = text;
  }
  // The owner's address has not failed: the right password logs in, slowed
  // because the name has had 40 failures, but not locked.
  const auto start = std::chrono::steady_clock::now();
  auto [status, text] = log_in("198.51.100.7", "kuromitsu", kPassword);
  EXPECT_EQ(status, 200) << text;
  // Only a lower bound is checked, so a slow machine cannot make this fail.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));

  // A name nobody has is locked and slowed alike: the replies tell nothing.
  for (int i = 0; i < 10; ++i) log_in("192.0.2.1", "Nobody", "guess");
  EXPECT_EQ(log_in("192.0.2.1", "Nobody", kPassword).second, locked_text);
  EXPECT_EQ(log_in("198.51.100.7", "Nobody", kPassword).first, 401);
}

TEST_F(ServerApiTest, FailuresOutsideTheWindowDoNotLock) {
  TestServer server(database_->conninfo(), quick_settings());
  Client c(server.port());
  ASSERT_EQ(c.sign_up("Anko", kPassword).status, 201);
  // Nine failures are one short of the lock. Once they are moved back sixteen minutes, the next
  // failure counts as the first; if the old ones still counted, it would be the tenth and the
  // right password would be refused.
  for (int i = 0; i < 9; ++i) c.log_in("Anko", "nope");
  {
    auto db = server.db().lease();
    db->exec("UPDATE login_failures SET at = at - interval '16 minutes'");
  }
  c.log_in("Anko", "nope");
  EXPECT_FALSE(c.log_in("Anko", kPassword).empty());
}

TEST_F(ServerApiTest, PerAddressRateLimit) {
  ApiSettings settings = quick_settings();
  settings.address_limit = 3;
  // A window far longer than the test can run, so however slow the machine
  // no attempt ages out on its own; the test moves attempts back instead.
  settings.address_window = std::chrono::hours(1);
  FrontSettings front = TestServer::any_port();
  front.trust_proxy = true;
  TestServer server(database_->conninfo(), settings, front);
  httplib::Client http("127.0.0.1", server.port());
  http.set_read_timeout(30, 0);
  auto attempt = [&](const std::string& address) {
    httplib::Headers h = {{"X-Forwarded-For", "198.51.100.7, " + address}};
    // No account was signed up here, so an attempt that is let through ends in 401, which sets it
    // apart from the 429 of the limit.
    auto r = http.Post("/v1/sessions", h, R"({"name":"any","password":"whatever1"})", "application/json");
    return r ? r->status : 0;
  };
  // Moves the stored attempts of every address back. The shifts add up: after "40 minutes" and
  // then "1 hour", the first three attempts are 1 h 40 min old, beyond the one-hour window.
  auto age = [&](const char* by) {
    auto db = server.db().lease();
    db->exec("UPDATE address_attempts SET at = at - $1::interval", {by});
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(attempt("203.0.113.1"), 401) << i;
  EXPECT_EQ(attempt("203.0.113.1"), 429);
  EXPECT_EQ(attempt("203.0.113.2"), 401);  // another address has its own count
  age("40 minutes");
  EXPECT_EQ(attempt("203.0.113.1"), 429);  // still within the window: no fresh start at a clock boundary
  age("1 hour");
  EXPECT_EQ(attempt("203.0.113.1"), 401);  // a whole window on, the address may try again
}

TEST_F(ServerApiTest, ABusyHashQueueAnswersAtOnceRatherThanLate) {
  ApiSettings settings = quick_settings();
  // The queue is held by a shared pointer, so the test and the server work on the same one and the
  // test can fill it from outside. With a single place and a wait of 1 ms, a request that finds it
  // taken is refused almost at once.
  settings.hash_queue = std::make_shared<HashQueue>(1);
  settings.hash_wait = std::chrono::milliseconds(1);
  TestServer server(database_->conninfo(), settings);
  Client c(server.port());
  // This has to come before the test takes the place in the queue, or the sign-up would be refused
  // as well.
  ASSERT_EQ(c.sign_up("Kept", kPassword).status, 201);

  ASSERT_TRUE(settings.hash_queue->take(std::chrono::milliseconds(0)));  // the one worker is busy
  // Both requests in the braces are sent before the loop body first runs, while the place is still
  // taken.
  for (Reply r : {c.sign_up("Busy", kPassword), c.post("/v1/sessions", {{"name", "Kept"}, {"password", kPassword}})}) {
    EXPECT_EQ(r.status, 503) << r.text;
    EXPECT_EQ(r.code(), "unavailable");
  }
  // Without this the sign-up and log-in below would be answered 503 too.
  settings.hash_queue->give_back();

  EXPECT_EQ(c.sign_up("Busy", kPassword).status, 201);  // the refused sign-up kept nothing
  EXPECT_FALSE(c.log_in("Kept", kPassword).empty());   // nor counted as a failed log-in
  auto db = server.db().lease();
  // The two accounts are Kept and the Busy of the second try.
  EXPECT_EQ(db->exec("SELECT count(*) FROM accounts").integer(0, 0), 2);
  EXPECT_EQ(db->exec("SELECT count(*) FROM login_failures").integer(0, 0), 0);
}

TEST_F(ServerApiTest, ForgedExpiredAndLoggedOutTokensAreRefused) {
  TestServer server(database_->conninfo(), quick_settings());
  Client c(server.port());
  ASSERT_EQ(c.sign_up("Yokan", kPassword).status, 201);
  // Three log-ins give one account three separate sessions: one is aged past its end, one is
  // logged out, and one stays live to be compared with.
  const std::string expired = c.log_in("Yokan", kPassword);
  const std::string gone = c.log_in("Yokan", kPassword);
  const std::string live = c.log_in("Yokan", kPassword);
  {
    auto db = server.db().lease();
    // The row is looked up by the token's digest, since the token itself is not in the table.
    db->exec("UPDATE sessions SET expires_at = now() - interval '1 second' WHERE token_hash = $1",
             {token_digest(expired)});
  }
  EXPECT_EQ(c.del("/v1/sessions/current", gone).status, 204);
  std::string forged = live;
  // Swaps one character for a different one, with B used where A already stands, so the forged
  // token keeps its length but never equals the live one.
  forged[5] = forged[5] == 'A' ? 'B' : 'A';
  for (const std::string& token : {expired, gone, forged, std::string("short"), std::string(43, '\'')}) {
    EXPECT_EQ(c.get("/v1/me", token).code(), "unauthorized") << token;
    EXPECT_EQ(c.post("/v1/boards/0/scores", {{"score", 1}}, token).status, 401) << token;
    // This request would delete the account. Had it gone through for any of these tokens, the live
    // token would no longer get its 200 below.
    EXPECT_EQ(c.del("/v1/me", token).status, 401) << token;
  }
  EXPECT_EQ(c.get("/v1/me").status, 401);
  EXPECT_EQ(c.get("/v1/me", live).status, 200);  // one log-out ends one session only
  auto db = server.db().lease();
  // Only digests are stored.
  EXPECT_TRUE(db->exec("SELECT 1 FROM sessions WHERE token_hash = $1", {live}).empty());
}

TEST_F(ServerApiTest, SqlLookingAndOversizedInputs) {
  TestServer server(database_->conninfo(), quick_settings());
  Client c(server.port());
  // The name is valid although it reads like SQL: it must be stored as plain text and come back
  // unchanged from /v1/me.
  const std::string sly = "'; DROP TABLE accounts; --";
  ASSERT_EQ(c.sign_up(sly, kPassword).status, 201);
  const std::string token = c.log_in(sly, "' OR '1'='1");
  EXPECT_TRUE(token.empty());
  const std::string real = c.log_in(sly, kPassword);
  ASSERT_FALSE(real.empty());
  EXPECT_EQ(c.get("/v1/me", real).body["user"]["name"], sly);

  EXPECT_EQ(c.get("/v1/boards/0%20OR%201=1").code(), "invalid_board");
  EXPECT_EQ(c.get("/v1/boards/-1").code(), "invalid_board");
  EXPECT_EQ(c.get("/v1/boards/0?top=1000").code(), "bad_request");
  // A number followed by other text is refused as a whole, not read as 1.
  EXPECT_EQ(c.get("/v1/boards/0?top=1;DELETE").code(), "bad_request");
  // These bodies parse as JSON but hold no acceptable score: a string, a negative number, one that
  // is too large, and none at all. 1e309 below is beyond what a double can hold, so there the body
  // itself is refused with another code.
  for (const char* body : {R"({"score":"9"})", R"({"score":-1})", R"({"score":1e13})", "{}"})
    EXPECT_EQ(c.post_raw("/v1/boards/0/scores", body, real).code(), "invalid_score") << body;
  EXPECT_EQ(c.post_raw("/v1/boards/0/scores", R"({"score":1e309})", real).code(), "bad_request");  // not JSON's range
  for (const char* body : {"", "[]", "{", R"({"name":1,"password":2})", "\xff"})
    EXPECT_EQ(c.post_raw("/v1/accounts", body).code(), "bad_request") << body;
  // A password of 1025 characters gets its own message; with 20000 the request is turned away for
  // its size, before that rule is reached.
  Reply huge = c.post("/v1/accounts", {{"name", "big"}, {"password", std::string(20000, 'p')}});
  EXPECT_EQ(huge.status, 413);
  EXPECT_EQ(huge.code(), "payload_too_large");
  EXPECT_EQ(c.get("/v1/nothing").status, 404);
  // The path exists but not for DELETE, hence 405 and not the 404 of an unknown path.
  EXPECT_EQ(c.del("/test.php").status, 405);

  auto db = server.db().lease();
  // One row means that the table is still there and that none of the refused sign-ups left an
  // account.
  EXPECT_EQ(db->exec("SELECT count(*) FROM accounts").integer(0, 0), 1);
}

TEST_F(ServerApiTest, BoardsKeepTheBestScoreAndBreakTiesByWhoReachedItFirst) {
  TestServer server(database_->conninfo(), quick_settings());
  Client c(server.port());
  std::map<std::string, std::string> token;
  for (const char* name : {"Ichi", "Ni", "San"}) {
    ASSERT_EQ(c.sign_up(name, kPassword).status, 201);
    token[name] = c.log_in(name, kPassword);
  }
  EXPECT_EQ(c.post("/v1/boards/0/scores", {{"score", 5}}, token["Ichi"]).body["improved"], true);
  // Equal to Ichi's score but later, so Ni ranks behind Ichi.
  c.post("/v1/boards/0/scores", {{"score", 5}}, token["Ni"]);
  c.post("/v1/boards/0/scores", {{"score", 7}}, token["San"]);
  // A lower score is accepted but changes nothing: the reply repeats the best, 5, and its rank, 2,
  // behind San's 7.
  Reply lower = c.post("/v1/boards/0/scores", {{"score", 3}}, token["Ichi"]);
  EXPECT_EQ(lower.body["improved"], false);
  EXPECT_EQ(lower.body["best"], 5.0);
  EXPECT_EQ(lower.body["rank"], 2);
  // If this repeat renewed the time Ichi reached 5, the order would become San, Ni, Ichi, and both
  // the second entry and Ni's rank of 3 below would be wrong.
  c.post("/v1/boards/0/scores", {{"score", 5}}, token["Ichi"]);  // the same score again keeps Ichi's place
  c.post("/v1/boards/1/scores", {{"score", 99}}, token["Ni"]);  // another board stays apart

  Reply board = c.get("/v1/boards/0?top=2", token["Ni"]);
  ASSERT_EQ(board.body["entries"].size(), 2u);
  EXPECT_EQ(board.body["entries"][0]["name"], "San");
  EXPECT_EQ(board.body["entries"][1]["name"], "Ichi");
  EXPECT_EQ(board.body["me"]["rank"], 3);  // outside the top N, still told
  EXPECT_EQ(board.body["me"]["score"], 5.0);
  EXPECT_TRUE(c.get("/v1/boards/0").body["me"].is_null());
  // A board without scores answers with an empty list, not with an error.
  EXPECT_TRUE(c.get("/v1/boards/7").body["entries"].empty());

  auto db = server.db().lease();
  // Five scores were posted to board 0 by three accounts, and each account keeps one row.
  EXPECT_EQ(db->exec("SELECT count(*) FROM scores WHERE board = 0").integer(0, 0), 3);
  // Reads walk the rank index, not the table.
  db->exec("SET enable_seqscan = off");
  // With only three rows the planner would likely choose to scan the table, so sequential scans
  // are turned off for this connection; the plan then shows whether the index can serve this
  // order.
  Rows plan = db->exec(
      "EXPLAIN SELECT account_id FROM scores WHERE board = $1 ORDER BY score DESC, reached_order LIMIT 10", {"0"});
  std::string text;
  for (std::size_t i = 0; i < plan.size(); ++i) text += plan.text(i, 0) + "\n";
  EXPECT_NE(text.find("scores_by_rank"), std::string::npos) << text;
}

TEST_F(ServerApiTest, DeletingAnAccountRemovesItsBoardRowsAndSessions) {
  TestServer server(database_->conninfo(), quick_settings());
  Client c(server.port());
  ASSERT_EQ(c.sign_up("Kuzu", kPassword).status, 201);
  const std::string token = c.log_in("Kuzu", kPassword);
  c.post("/v1/boards/0/scores", {{"score", 12}}, token);
  // The second board makes sure that the deletion is not limited to one; the row counts below
  // cover all boards.
  c.post("/v1/boards/3/scores", {{"score", 1}}, token);
  EXPECT_EQ(c.del("/v1/me", token).status, 204);
  EXPECT_EQ(c.get("/v1/me", token).status, 401);
  EXPECT_TRUE(c.get("/v1/boards/0").body["entries"].empty());
  auto db = server.db().lease();
  EXPECT_EQ(db->exec("SELECT count(*) FROM scores").integer(0, 0), 0);
  EXPECT_EQ(db->exec("SELECT count(*) FROM sessions").integer(0, 0), 0);
  EXPECT_EQ(c.sign_up("kuzu", kPassword).status, 201);  // the name is free again
}

TEST_F(ServerApiTest, HealthDateAndSchema) {
  ApiSettings utc = quick_settings();
  utc.time_zone = "UTC";
  TestServer tokyo(database_->conninfo(), quick_settings()), london(database_->conninfo(), utc);
  Client t(tokyo.port()), l(london.port());
  EXPECT_EQ(t.get("/healthz").status, 200);
  Reply a = t.get("/test.php"), b = l.get("/test.php");
  ASSERT_EQ(a.status, 200);
  EXPECT_EQ(a.text.size(), 19u) << a.text;  // YYYY-MM-DD HH:MM:SS
  // Tokyo is nine hours ahead of UTC (the replies may straddle a second).
  const int ha = std::stoi(a.text.substr(11, 2)), hb = std::stoi(b.text.substr(11, 2));
  // Adding 24 keeps the difference positive across midnight: 03 in Tokyo and 18 in UTC give 3 - 18
  // + 24 = 9.
  EXPECT_EQ((ha - hb + 24) % 24, 9) << a.text << " / " << b.text;

  auto db = tokyo.db().lease();
  EXPECT_EQ(migrate(*db), latest_schema_version());  // a second run changes nothing
  // Records a version one above the latest this program knows, as a newer program would leave it;
  // migrate must refuse such a database.
  db->exec("INSERT INTO schema_migrations (version) VALUES ($1)", {std::to_string(latest_schema_version() + 1)});
  EXPECT_THROW(migrate(*db), std::runtime_error);
}

TEST_F(ServerApiTest, HealthSaysWhenTheDatabaseIsGone) {
  TestServer server(database_->conninfo(), quick_settings());
  Client c(server.port());
  {
    Connection admin(cluster_conninfo());
    // Takes everything after "dbname=" (seven characters) as the name, so this relies on dbname
    // being the last entry of the connection string.
    const std::string db = database_->conninfo().substr(database_->conninfo().find("dbname=") + 7);
    admin.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1", {db});
    // Both steps are needed: ending the backends cuts the connections already open, and this stops
    // new ones, as the setting does not touch those that exist. The name is joined into the text
    // because an identifier cannot be passed as a parameter.
    admin.exec("ALTER DATABASE " + db + " WITH ALLOW_CONNECTIONS false");
  }
  Reply health = c.get("/healthz");
  EXPECT_EQ(health.status, 503);
  Reply login = c.post("/v1/sessions", {{"name", "a"}, {"password", kPassword}});
  EXPECT_EQ(login.status, 503);
  EXPECT_EQ(login.code(), "unavailable");
  // The first admin connection closed with its block. The checks above are EXPECTs, which carry on
  // after a failure, so a failed one does not keep the database from being opened to connections
  // again.
  Connection admin(cluster_conninfo());
  const std::string db = database_->conninfo().substr(database_->conninfo().find("dbname=") + 7);
  admin.exec("ALTER DATABASE " + db + " WITH ALLOW_CONNECTIONS true");
}

}  // namespace
}  // namespace pm::server::test
