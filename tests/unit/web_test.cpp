/*
 * Tests the two web transports behind one interface: the scripted one, whose replies the test
 * sets, and the one from make_web_transport, run against servers on loopback. A request is handed
 * out unfinished and moves on as its transport is polled, so the tests poll by hand where the
 * count matters and through pump where only the outcome does. The raw-socket helpers stand in for
 * servers that stay silent or send oversized headers, while the CurlWeb fixture serves ordinary
 * replies.
 */
#include "platform/scripted_web.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "device/http_server.h"

namespace {

using pm::HttpReply;
using pm::HttpServer;
using pm::WebRequest;
using pm::WebTransport;

// Polls as a frame would until the request is done or a generous bound passes.
void pump(WebTransport& web, const WebRequest& request) {
  // Sleeps at most 2000 times 5 ms, about 10 s. It returns quietly when that runs out, so callers
  // must check done() themselves.
  for (int i = 0; i < 2000 && !request.done(); ++i) {
    web.poll();
    if (!request.done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A socket listening on a free loopback port, and that port.
int listen_on_loopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zeroing leaves the port at 0, which has the system pick a free one at bind; getsockname then
  // reads back which.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), len), 0);
  EXPECT_EQ(::listen(fd, 8), 0);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

// Accepts connections into its backlog and never reads or answers them.
class SilentListener {
 public:
  // The system completes the handshake for connections in the backlog, so a client does connect
  // and then waits for a reply that never comes.
  SilentListener() { fd_ = listen_on_loopback(port_); }
  ~SilentListener() { ::close(fd_); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/test.php"; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Answers one connection with the bytes it is given, whatever was asked.
class OneReply {
 public:
  explicit OneReply(std::string reply) {
    listening_ = listen_on_loopback(port_);
    // Started only once the socket is listening and the port known, since the thread reads
    // listening_. The reply is moved into the closure, so it lasts as long as the thread needs it.
    thread_ = std::thread([this, reply = std::move(reply)] {
      const int c = ::accept(listening_, nullptr, nullptr);
      if (c < 0) return;
      char buf[4096];
      [[maybe_unused]] ssize_t got = ::recv(c, buf, sizeof buf, 0);
      // A send may take only part of the reply, hence the loop. MSG_NOSIGNAL turns a client that
      // hung up early into an error return instead of a signal that would end the test process.
      for (std::size_t at = 0; at < reply.size();) {
        const ssize_t n = ::send(c, reply.data() + at, reply.size() - at, MSG_NOSIGNAL);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      ::close(c);
    });
  }
  // The shutdown wakes an accept still waiting when no client came, so the join can return. The
  // descriptor is closed only after the join, when the thread can no longer use it.
  ~OneReply() {
    ::shutdown(listening_, SHUT_RDWR);
    thread_.join();
    ::close(listening_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }

 private:
  int listening_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TEST(CurlWebHeaders, AReplyHeaderTooLargeIsCalledThat) {
  // Too large in two ways: a single line of 1048576 characters, and 200 lines of about 1000 each
  // that only add up to over 200000 bytes. Both must give the same error and drop the body.
  const std::string one_giant_line = "HTTP/1.1 200 OK\r\nX-Big: " + std::string(1 << 20, 'h') + "\r\n\r\nok";
  std::string many_lines = "HTTP/1.1 200 OK\r\n";
  for (int i = 0; i < 200; ++i) many_lines += "X-Line-" + std::to_string(i) + ": " + std::string(1000, 'h') + "\r\n";
  many_lines += "Content-Length: 2\r\n\r\nok";
  for (const std::string& reply : {one_giant_line, many_lines}) {
    OneReply server(reply);
    auto web = pm::make_web_transport();
    auto request = web->get(server.url());
    pump(*web, *request);
    ASSERT_TRUE(request->done());
    EXPECT_NE(request->error().find("header was too large"), std::string::npos) << request->error();
    EXPECT_EQ(request->body(), "");
  }
}

TEST(ScriptedWeb, AnswersOnTheSecondPollWithTheReplyCurrentWhenAsked) {
  pm::ScriptedWeb web;
  // All three are asked before the first poll, each under a different setting. Were the reply
  // looked up at answering time, all would report HTTP 503.
  auto unset = web.get("http://example.invalid/a");
  web.set_reply("2026-12-23 19:00:00");
  auto replied = web.get("http://example.invalid/b");
  web.set_error("HTTP 503");
  auto failed = web.get("http://example.invalid/c");
  EXPECT_EQ(web.requests_made(), 3u);

  web.poll();
  EXPECT_FALSE(unset->done() || replied->done() || failed->done());
  web.poll();
  ASSERT_TRUE(unset->done() && replied->done() && failed->done());
  EXPECT_EQ(unset->error(), "no web reply set");
  EXPECT_EQ(replied->error(), "");
  EXPECT_EQ(replied->body(), "2026-12-23 19:00:00");
  EXPECT_EQ(failed->error(), "HTTP 503");
  EXPECT_EQ(failed->body(), "");

  // A later request counts its own two polls.
  web.poll();
  auto late = web.get("http://example.invalid/d");
  web.poll();
  EXPECT_FALSE(late->done());
  web.poll();
  EXPECT_TRUE(late->done());
}

class CurlWeb : public ::testing::Test {
 protected:
  HttpServer server{"127.0.0.1", 0, [](const std::string& path) -> HttpReply {
                      if (path == "/date") return {200, "2026-12-23 19:00:00"};
                      // Exactly at the 65536-byte cap, which is still accepted; /long is 4464
                      // bytes over.
                      if (path == "/fits") return {200, std::string(65536, 'a')};
                      if (path == "/long") return {200, std::string(70000, 'a')};
                      return {404, "not here"};
                    }};

  std::shared_ptr<WebRequest> fetch(WebTransport& web, const std::string& url) {
    auto request = web.get(url);
    EXPECT_FALSE(request->done());
    pump(web, *request);
    EXPECT_TRUE(request->done()) << url;
    return request;
  }
};

TEST_F(CurlWeb, BodiesStatusesAndTheSizeCap) {
  auto web = pm::make_web_transport();
  auto ok = fetch(*web, server.url("/date"));
  EXPECT_EQ(ok->error(), "");
  EXPECT_EQ(ok->body(), "2026-12-23 19:00:00");

  auto missing = fetch(*web, server.url("/nothing"));
  EXPECT_EQ(missing->error(), "HTTP 404");
  EXPECT_EQ(missing->status(), 404);
  EXPECT_EQ(missing->body(), "not here");  // what the server said, for callers that read it

  auto fits = fetch(*web, server.url("/fits"));
  EXPECT_EQ(fits->error(), "");
  EXPECT_EQ(fits->body().size(), 65536u);

  // An oversized body is dropped whole, not cut to the cap, unlike the 404 above, which keeps its
  // body beside the error.
  auto too_long = fetch(*web, server.url("/long"));
  EXPECT_NE(too_long->error().find("longer than 65536 bytes"), std::string::npos) << too_long->error();
  EXPECT_EQ(too_long->body(), "");
}

TEST_F(CurlWeb, OtherSchemesFailAtTheNextPollWithoutNetwork) {
  auto web = pm::make_web_transport();
  // Covers a scheme in capitals and an address with no scheme at all. One poll without a wait must
  // settle each.
  for (const std::string url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "FILE:///etc/hostname", "127.0.0.1/x"}) {
    auto request = web->get(url);
    EXPECT_FALSE(request->done());
    web->poll();
    ASSERT_TRUE(request->done()) << url;
    EXPECT_NE(request->error(), "") << url;
    EXPECT_EQ(request->body(), "") << url;
  }
}

TEST_F(CurlWeb, AnEndpointThatNeverAnswersTimesOutWithoutHoldingOthers) {
  SilentListener silent;
  pm::WebLimits limits;
  limits.connect_timeout_ms = 400;
  limits.total_timeout_ms = 400;
  auto web = pm::make_web_transport(limits);
  auto stuck = web->get(silent.url());
  auto quick = web->get(server.url("/date"));
  // These polls run without sleeping, so they should end well inside the 400 ms limit with the
  // silent request still pending.
  for (int i = 0; i < 5; ++i) web->poll();
  EXPECT_FALSE(stuck->done());

  pump(*web, *quick);
  EXPECT_EQ(quick->body(), "2026-12-23 19:00:00");
  pump(*web, *stuck);
  ASSERT_TRUE(stuck->done());
  EXPECT_NE(stuck->error(), "");
  EXPECT_EQ(stuck->body(), "");
}

TEST(CurlWebShutdown, DestroyingAbortsARequestInFlight) {
  SilentListener silent;
  auto web = pm::make_web_transport();  // the full 15 s timeout
  auto request = web->get(silent.url());
  web->poll();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the transfer start
  web->poll();
  // The request must still be pending here, or the reset below would have nothing to abort.
  ASSERT_FALSE(request->done());
  // The test's own handle outlives the transport, so the request must be left finished with an
  // error, not pending for ever.
  web.reset();
  EXPECT_TRUE(request->done());
  EXPECT_NE(request->error(), "");
}

}  // namespace
