// The HTTP front against hostile and unusual clients: other origins, bodies
// in every framing, slow and idle connections, forged proxy headers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "server_fixture.h"

namespace pm::server::test {
namespace {

using namespace std::chrono_literals;

// A client that writes bytes as it likes, from any loopback address.
class RawClient {
 public:
  // `receive_buffer` (bytes, 0: the system's) is how much of the server's
  // replies it takes in without reading them.
  explicit RawClient(int port, const char* from = "127.0.0.1", int receive_buffer = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Set before connect(), because TCP settles its window scale in the handshake.
    if (receive_buffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    // The port stays 0, so the system picks one. Only the source address is fixed, which lets a
    // test play several client addresses against one server.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~RawClient() { ::close(fd_); }
  // The object owns fd_, and a copy would close it a second time.
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }
  // MSG_NOSIGNAL makes a write to a closed connection return false instead of ending the test
  // binary with SIGPIPE. True means that the system took all the bytes, not that the server has
  // read them.
  bool send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // What arrives within `wait`, up to the end of one reply's head (and its
  // body, when it says how long it is), or until the server closes.
  std::string reply(std::chrono::milliseconds wait = 3000ms) {
    // One deadline covers the whole call, so a reply that comes in small pieces cannot stretch the
    // wait.
    const auto until = std::chrono::steady_clock::now() + wait;
    std::string got;
    for (;;) {
      const std::size_t head_end = got.find("\r\n\r\n");
      if (head_end != std::string::npos) {
        const std::size_t cl = got.find("Content-Length: ");
        // 16 is the length of "Content-Length: ". Without that header the reply counts as complete
        // at the end of its head, which is how a bare 100 Continue is returned. With head_end at
        // 80 and a length of 20, the reply is whole at 80 + 4 + 20 = 104 bytes.
        const std::size_t length = cl == std::string::npos ? 0 : std::stoul(got.substr(cl + 16));
        if (got.size() >= head_end + 4 + length) return got;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return got;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return got;
      char buf[4096];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      // 0 is an orderly close and -1 an error such as a reset; both count as the server ending the
      // connection. closed_ is not cleared again.
      if (n <= 0) {
        closed_ = true;
        return got;
      }
      got.append(buf, static_cast<std::size_t>(n));
    }
  }
  // Reads until the close shows up. reply() stops at a complete reply before it can see the close
  // behind it, so a caller that expects a reply must read it first; an unread one makes this
  // return false.
  bool closed_by_server() {
    reply(2000ms);
    return closed_;
  }
  // The three digits after the nine characters of "HTTP/1.1 ", so "HTTP/1.1 413 ..." gives 413. An
  // empty reply, as after a timeout, gives 0 and so matches no expected status.
  static int status(const std::string& reply) {
    return reply.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(reply.substr(9, 3)) : 0;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
};

// Frames each piece as its size in hex, its bytes and a line end, then adds the chunk of size 0
// that ends the body. A piece of 1024 bytes starts with "400". Pieces must not be empty, since a
// size of 0 would end the body early.
std::string chunked(const std::vector<std::string>& pieces) {
  std::string out;
  char size[32];
  for (const std::string& p : pieces) {
    std::snprintf(size, sizeof size, "%zx\r\n", p.size());
    out += size + p + "\r\n";
  }
  return out + "0\r\n\r\n";
}

class ServerHttpTest : public ServerTest {
 protected:
  // Keeps the port at 0, so several servers with different origin lists can run in one test.
  FrontSettings front_with(std::vector<std::string> origins) {
    FrontSettings f = TestServer::any_port();
    f.allowed_origins = std::move(origins);
    return f;
  }
};

TEST_F(ServerHttpTest, OnlyListedOriginsMayCallAndNoneWithCookies) {
  TestServer server(database_->conninfo(), quick_settings(), front_with({"https://game.example.org"}));
  httplib::Client http("127.0.0.1", server.port());
  const std::string allowed = "https://game.example.org", other = "https://evil.example.net";

  // What a browser asks before a page's cross-origin DELETE with a token. The preflight itself
  // carries no token, so it has to be answered before any log-in check, even for /v1/me.
  auto preflight = [&](const std::string& origin, const std::string& path) {
    return http.Options(path, {{"Origin", origin},
                               {"Access-Control-Request-Method", "DELETE"},
                               {"Access-Control-Request-Headers", "authorization, content-type"}});
  };
  for (const char* path : {"/v1/me", "/v1/sessions", "/v1/boards/0"}) {
    auto ok = preflight(allowed, path);
    ASSERT_TRUE(ok) << path;
    EXPECT_EQ(ok->status, 204) << path;
    EXPECT_EQ(ok->get_header_value("Access-Control-Allow-Origin"), allowed);
    EXPECT_NE(ok->get_header_value("Access-Control-Allow-Methods").find("DELETE"), std::string::npos);
    EXPECT_NE(ok->get_header_value("Access-Control-Allow-Headers").find("Authorization"), std::string::npos);
    // Without this header a browser does not let a page read replies to requests made with
    // cookies; the API takes its token from Authorization instead.
    EXPECT_FALSE(ok->has_header("Access-Control-Allow-Credentials"));

    auto refused = preflight(other, path);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    EXPECT_FALSE(refused->has_header("Access-Control-Allow-Origin"));
  }

  // Real requests: the allowed origin may read them, success or error; another may not.
  struct Case {
    std::string origin;
    std::string path;
    int status;
    bool readable;
  };
  // The origin changes only the header, not the status: another origin's request is still answered
  // with 200 or 401, and it is the browser that keeps the reply from the page when the header is
  // missing.
  const Case cases[] = {
      {allowed, "/healthz", 200, true},
      {allowed, "/v1/me", 401, true},
      {allowed, "/nowhere", 404, true},
      {other, "/healthz", 200, false},
      {other, "/v1/me", 401, false},
  };
  for (const Case& c : cases) {
    auto r = http.Get(c.path, {{"Origin", c.origin}});
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->status, c.status) << c.path;
    EXPECT_EQ(r->has_header("Access-Control-Allow-Origin"), c.readable) << c.origin << c.path;
    if (c.readable) {
      EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), c.origin);
    }
    // Expected on refused origins too: the reply depends on Origin, and a cache without this hint
    // could hand one origin's reply to another.
    EXPECT_EQ(r->get_header_value("Vary"), "Origin");
  }
  // A reply the HTTP layer makes itself (a body over the limit) is readable too.
  auto big = http.Post("/v1/accounts", {{"Origin", allowed}}, std::string(20000, 'x'), "application/json");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);
  EXPECT_EQ(big->get_header_value("Access-Control-Allow-Origin"), allowed);

  // A plain OPTIONS (no preflight) is still a method the API does not have.
  auto plain = http.Options("/v1/me");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->status, 405);
}

// Two servers share one database here, so the second one migrates a schema that is already up to
// date. The asking origin is a loopback page, which shows that being local earns no exception.
// With the star, the reply carries "*" itself and not the origin that asked.
TEST_F(ServerHttpTest, WithoutAListNoPageMayCallAndAStarLetsEveryPage) {
  TestServer closed(database_->conninfo(), quick_settings());
  TestServer open(database_->conninfo(), quick_settings(), front_with({"*"}));
  httplib::Client to_closed("127.0.0.1", closed.port()), to_open("127.0.0.1", open.port());
  const httplib::Headers ask = {{"Origin", "http://127.0.0.1:8080"}, {"Access-Control-Request-Method", "GET"}};
  auto no = to_closed.Options("/healthz", ask);
  ASSERT_TRUE(no);
  EXPECT_EQ(no->status, 403);
  EXPECT_FALSE(no->has_header("Access-Control-Allow-Origin"));
  auto yes = to_open.Options("/healthz", ask);
  ASSERT_TRUE(yes);
  EXPECT_EQ(yes->status, 204);
  EXPECT_EQ(yes->get_header_value("Access-Control-Allow-Origin"), "*");
}

// Uses RawClient because an HTTP library would put the framing right. Each case is a request as
// raw bytes with the status it must get, and a refusal must also end the connection.
TEST_F(ServerHttpTest, EveryBodyFramingStopsAtTheLimit) {
  TestServer server(database_->conninfo(), quick_settings());
  const std::string account = R"({"name": "Chunky", "password": "correct horse"})";
  const std::string kilo(1024, 'x');
  // 17 * 1024 = 17408 bytes: no single chunk is too large, only their sum is, so the server has to
  // count across chunks.
  std::vector<std::string> seventeen_kilo(17, kilo);
  struct Case {
    const char* what;
    std::string request;
    int status;
  };
  // The chunk size 989680 is hex for 10,000,000, and none of its bytes follow, so the refusal must
  // come from the size line alone. The 20 hex digits (80 bits) and the 30 decimal digits do not
  // fit in 64 bits and must be refused rather than wrap to a small number. For scores, 65 * 1024 =
  // 66560 bytes is already too much. The accepted sign-up is 47 bytes in chunks of 10, 20 and 17.
  const Case cases[] = {
      {"a length over the limit", "POST /v1/accounts HTTP/1.1\r\nHost: x\r\nContent-Length: 20000\r\n\r\n", 413},
      {"a length of 30 digits", "POST /v1/accounts HTTP/1.1\r\nContent-Length: 123456789012345678901234567890\r\n\r\n", 413},
      {"one chunk announced over the limit, never sent",
       "POST /v1/accounts HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n989680\r\n", 413},
      {"a chunk size of 20 digits", "POST /v1/accounts HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffffff\r\n",
       413},
      {"small chunks adding up over the limit",
       "POST /v1/accounts HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(seventeen_kilo), 413},
      {"a chunked GET over the limit", "GET /healthz HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(seventeen_kilo),
       413},
      {"a waiting client over the limit",
       "POST /v1/accounts HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 20000\r\n\r\n", 413},
      {"headers over the limit", "GET /healthz HTTP/1.1\r\nX-Pad: " + std::string(20000, 'p') + "\r\n\r\n", 431},
      {"a length and chunks", "POST /v1/accounts HTTP/1.1\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
      {"two lengths that differ", "POST /v1/accounts HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n", 400},
      {"a length that is no number", "POST /v1/accounts HTTP/1.1\r\nContent-Length: 1e3\r\n\r\n", 400},
      {"a folded header", "GET /healthz HTTP/1.1\r\nX-A: 1\r\n  2\r\n\r\n", 400},
      {"another transfer coding", "POST /v1/accounts HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", 501},
      // A score submit carries the replays of wins: its own, larger limit.
      {"a score submit over its limit", "POST /v1/boards/0/scores HTTP/1.1\r\nContent-Length: 70000\r\n\r\n", 413},
      {"a score submit's chunks adding up over its limit",
       "POST /v1/boards/0/scores HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n" +
           chunked(std::vector<std::string>(65, kilo)),
       413},
      {"a chunked sign-up within the limit",
       "POST /v1/accounts HTTP/1.1\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" +
           chunked({account.substr(0, 10), account.substr(10, 20), account.substr(30)}),
       201},
  };
  // Every refused POST here lacks a Content-Type and still expects its framing or size status, not
  // 415: those checks come before the one on the type.
  for (const Case& c : cases) {
    RawClient raw(server.port());
    ASSERT_TRUE(raw.connected());
    raw.send(c.request);
    const std::string reply = raw.reply();
    EXPECT_EQ(RawClient::status(reply), c.status) << c.what << "\n" << reply.substr(0, 200);
    // A body refused part-way cannot be told from the next request: the connection ends.
    if (c.status >= 400) {
      // The refusal has been read above, so the next thing to arrive should be the close.
      EXPECT_TRUE(raw.closed_by_server()) << c.what;
    }
  }

  // A score submit larger than a sign-up may be is read whole (and then
  // refused for its missing token, not its size).
  RawClient submit(server.port());
  // The body is 20023 bytes: more than the 20000 that a sign-up is refused for, less than the
  // 66560 that a score submit is refused for.
  const std::string big = R"({"score": 1, "pad": ")" + std::string(20000, 'p') + R"("})";
  submit.send("POST /v1/boards/0/scores HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: " +
              std::to_string(big.size()) + "\r\n\r\n" + big);
  EXPECT_EQ(RawClient::status(submit.reply()), 401);

  // A client that asks first gets its go-ahead, then its reply.
  RawClient waiting(server.port());
  const std::string second = R"({"name": "Waiter", "password": "correct horse"})";
  waiting.send("POST /v1/accounts HTTP/1.1\r\nContent-Type: application/json\r\nExpect: 100-continue\r\nContent-Length: " +
               std::to_string(second.size()) + "\r\n\r\n");
  // The 100 Continue has no length, so reply() returns at its blank line. The body is sent only
  // afterwards, and the second reply() then reads the final status.
  const std::string go = waiting.reply(2000ms);
  EXPECT_EQ(go.rfind("HTTP/1.1 100 Continue\r\n\r\n", 0), 0u) << go;
  waiting.send(second);
  EXPECT_EQ(RawClient::status(waiting.reply()), 201);
}

// 200 unfinished requests face 4 workers. If a worker waited on a connection until its request was
// whole, the first few slow clients would take them all and the probes below would time out.
TEST_F(ServerHttpTest, TricklingConnectionsHoldNoWorker) {
  FrontSettings front = TestServer::any_port();
  front.threads = 4;  // far fewer workers than slow clients
  // All the slow clients come from one address, so the cap per address must not get in the way.
  front.connections_per_address = 0;
  // Longer than the test should run, so that the deadline does not clear the slow connections away
  // and hide a held worker.
  front.request_deadline = 60s;
  TestServer server(database_->conninfo(), quick_settings(), front);

  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 200; ++i) {
    slow.push_back(std::make_unique<RawClient>(server.port(), "127.0.0.2"));
    ASSERT_TRUE(slow.back()->connected());
    // Half stop mid-head, half mid-body.
    slow.back()->send(i % 2 ? "GET /healthz HTTP/1.1\r\nX-Slow: "
                            : "POST /v1/accounts HTTP/1.1\r\nContent-Length: 100\r\n\r\n{\"na");
  }
  Client real(server.port());
  for (int round = 0; round < 3; ++round) {
    for (auto& s : slow) s->send("x");  // each keeps trickling
    httplib::Client probe("127.0.0.1", server.port());
    // The short timeouts are the measurement: a probe stuck behind the slow clients fails after a
    // second instead of waiting for them.
    probe.set_connection_timeout(1, 0);
    probe.set_read_timeout(1, 0);
    auto health = probe.Get("/healthz");
    ASSERT_TRUE(health) << "round " << round << ": no answer within 1 s";
    EXPECT_EQ(health->status, 200);
    // A sign-up also needs the database and the password hash, so it shows that more than the
    // health check still works. The round in the name keeps it from being taken already.
    EXPECT_EQ(real.sign_up("Real" + std::to_string(round), "correct horse").status, 201);
    std::this_thread::sleep_for(200ms);
  }
}

// The counterpart for writing: clients send whole requests but never read, so the server's sends
// back up. Four of them face two workers, so a worker that blocked in a send would soon leave none
// for the probe.
TEST_F(ServerHttpTest, ClientsThatDoNotReadTheirRepliesHoldNoWorker) {
  FrontSettings front = TestServer::any_port();
  front.threads = 2;
  front.connections_per_address = 0;
  TestServer server(database_->conninfo(), quick_settings(), front);
  {
    // A full board makes a long reply (about 10 KB for the top 100).
    auto db = server.db().lease();
    // Rows go straight into the tables. 'x' will do for a password hash because nobody logs in as
    // these players.
    db->exec(
        "INSERT INTO accounts (name, name_key, password_hash) SELECT 'player' || i, 'player' || i, 'x' "
        "FROM generate_series(1, 100) AS i");
    db->exec("INSERT INTO scores (board, account_id, score) SELECT 0, id, id FROM accounts");
  }
  // More replies than the server's socket buffers take (they grow to 4 MB).
  std::string many;
  // 1500 replies of about 10 KB make some 15 MB per client, well over the 4 MB, while the requests
  // themselves are only 46 bytes each, 69 KB in all.
  for (int i = 0; i < 1500; ++i) many += "GET /v1/boards/0?top=100 HTTP/1.1\r\nHost: x\r\n\r\n";
  std::vector<std::unique_ptr<RawClient>> deaf;
  for (int i = 0; i < 4; ++i) {
    // The small receive buffer leaves nearly all of the replies on the server's side.
    deaf.push_back(std::make_unique<RawClient>(server.port(), "127.0.0.4", 4096));
    deaf.back()->send(many);
  }
  std::this_thread::sleep_for(2s);  // their replies have filled what the sockets take
  httplib::Client probe("127.0.0.1", server.port());
  probe.set_connection_timeout(1, 0);
  probe.set_read_timeout(1, 0);
  // Three probes on one connection, each with a second to answer, so that a single lucky answer is
  // not enough.
  for (int i = 0; i < 3; ++i) {
    auto health = probe.Get("/healthz");
    ASSERT_TRUE(health) << "no answer within 1 s";
    EXPECT_EQ(health->status, 200);
  }
}

// The deadline counts for the request as a whole, not for each read. The trickling client is never
// idle for long, so a timeout that started again with every byte would not catch it.
TEST_F(ServerHttpTest, ARequestMustArriveWholeWithinItsDeadline) {
  FrontSettings front = TestServer::any_port();
  front.request_deadline = 600ms;
  TestServer server(database_->conninfo(), quick_settings(), front);
  RawClient trickle(server.port()), silent(server.port());
  // Every read comes in time; the whole head does not.
  const std::string head = "GET /healthz HTTP/1.1\r\nX-Slow: abcdefghijklmnop\r\n";
  const auto start = std::chrono::steady_clock::now();
  std::string reply;
  for (char c : head) {
    if (!trickle.send(std::string(1, c))) break;
    // Sets the pace as well: it waits up to 50 ms for an early answer before the next character
    // goes out.
    reply = trickle.reply(50ms);
    if (!reply.empty()) break;
  }
  // Covers a loop that ended because a send failed, when the 408 may still be waiting to be read.
  if (reply.empty()) reply = trickle.reply(1000ms);
  EXPECT_EQ(RawClient::status(reply), 408) << reply;
  // The upper bound shows that the deadline ended the request, not some longer timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  // Passes only if the close comes without a complete reply before it, because closed_by_server()
  // would stop at that reply.
  EXPECT_TRUE(silent.closed_by_server());  // a connection that never says anything goes too
}

// The cap counts open connections, not requests: the five that are held send nothing, and the
// sixth is refused before it has sent a byte.
TEST_F(ServerHttpTest, OneAddressMayHoldOnlySoManyConnections) {
  FrontSettings front = TestServer::any_port();
  front.connections_per_address = 5;
  TestServer server(database_->conninfo(), quick_settings(), front);
  std::vector<std::unique_ptr<RawClient>> held;
  for (int i = 0; i < 5; ++i) held.push_back(std::make_unique<RawClient>(server.port(), "127.0.0.3"));
  // connect() can succeed before the server has accepted the connection; the pause gives it time
  // to count all five.
  std::this_thread::sleep_for(100ms);
  RawClient sixth(server.port(), "127.0.0.3");
  const std::string refused = sixth.reply();
  EXPECT_EQ(RawClient::status(refused), 429);
  EXPECT_NE(refused.find("too_many_connections"), std::string::npos);
  // Others are not affected, and a freed place can be taken again.
  EXPECT_EQ(Client(server.port()).get("/healthz").status, 200);
  // Destroying the RawClient closes its socket, and the pause lets the server notice before the
  // place is asked for again.
  held.pop_back();
  std::this_thread::sleep_for(100ms);
  RawClient again(server.port(), "127.0.0.3");
  again.send("GET /healthz HTTP/1.1\r\n\r\n");
  EXPECT_EQ(RawClient::status(again.reply()), 200);
}

// Each request claims another forged address in front but ends in the same last hop. If the server
// went by the first entry, the four would look like four clients and none would reach the limit of
// 3.
TEST_F(ServerHttpTest, BehindAProxyOnlyTheHopItAppendedCounts) {
  ApiSettings settings = quick_settings();
  settings.address_limit = 3;
  FrontSettings front = TestServer::any_port();
  front.trust_proxy = true;
  TestServer server(database_->conninfo(), settings, front);
  httplib::Client http("127.0.0.1", server.port());
  const std::string body = R"({"name": "Nobody", "password": "wrong password"})";
  // Whatever the client writes first, the proxy's hop comes last: one address.
  std::vector<int> statuses;
  for (int i = 0; i < 4; ++i) {
    const std::string forged = "10.0.0." + std::to_string(i);
    httplib::Headers h;
    // Odd rounds send two header lines and even rounds one line with a comma. Both mean the same
    // list, so the server must find the last hop in either form.
    if (i % 2) {
      h.emplace("X-Forwarded-For", forged);
      h.emplace("X-Forwarded-For", "203.0.113.9");
    } else {
      h.emplace("X-Forwarded-For", forged + ", 203.0.113.9");
    }
    auto r = http.Post("/v1/sessions", h, body, "application/json");
    // 0 stands for no reply at all, which then shows up in the comparison below.
    statuses.push_back(r ? r->status : 0);
  }
  // Three failed log-ins use up the limit of 3, and the fourth is turned away before its password
  // counts.
  EXPECT_EQ(statuses, (std::vector<int>{401, 401, 401, 429}));
}

// The body is the same good sign-up each time, so only the Content-Type decides. The accepted case
// comes last: had an earlier one created the account, the name would be taken by then.
TEST_F(ServerHttpTest, BodiesMustSayTheyAreJson) {
  TestServer server(database_->conninfo(), quick_settings());
  httplib::Client http("127.0.0.1", server.port());
  const std::string account = R"({"name": "Typed", "password": "correct horse"})";
  struct Case {
    const char* content_type;
    int status;
  };
  // "application/jsonp" shows that matching a prefix is not enough. The last case shows that
  // letter case does not matter and that a parameter after the semicolon is allowed.
  const Case cases[] = {
      {"text/plain", 415},
      {"application/x-www-form-urlencoded", 415},
      {"application/jsonp", 415},
      {"APPLICATION/JSON; charset=UTF-8", 201},
  };
  for (const Case& c : cases) {
    auto r = http.Post("/v1/accounts", account, c.content_type);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status) << c.content_type;
  }
  // Raw bytes make sure that no library adds the header. The account exists by now and the
  // password is right, so only the missing type can be the reason for the refusal.
  RawClient untyped(server.port());  // no Content-Type at all
  untyped.send("POST /v1/sessions HTTP/1.1\r\nContent-Length: " + std::to_string(account.size()) + "\r\n\r\n" + account);
  const std::string reply = untyped.reply();
  EXPECT_EQ(RawClient::status(reply), 415);
  EXPECT_NE(reply.find("unsupported_media_type"), std::string::npos);
}

}  // namespace
}  // namespace pm::server::test
