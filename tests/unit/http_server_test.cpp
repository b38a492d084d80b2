#include "device/http_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/date_server.h"
#include "engine/date_time.h"

namespace {

using pm::HttpReply;
using pm::HttpServer;

// A raw connection to the server, for requests a web client would never send.
class RawClient {
 public:
  explicit RawClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval tv{5, 0};  // a server that never answers fails the test, not hangs it
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  }
  ~RawClient() { ::close(fd_); }

  void send_part(const std::string& part) {
    EXPECT_EQ(::send(fd_, part.data(), part.size(), MSG_NOSIGNAL), static_cast<ssize_t>(part.size()));
  }

  // Sends `request` and reads the reply until the server closes.
  std::string exchange(const std::string& request) {
    send_part(request);
    std::string reply;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd_, buf, sizeof buf, 0)) > 0;) reply.append(buf, static_cast<std::size_t>(n));
    return reply;
  }

 private:
  int fd_ = -1;
};

HttpReply echo(const std::string& path) { return {200, "path " + path}; }

TEST(HttpServer, AnswersGetAndRefusesWhatItDoesNotServe) {
  HttpServer server("127.0.0.1", 0, echo);
  ASSERT_GT(server.port(), 0);
  EXPECT_EQ(server.url("/x"), "http://127.0.0.1:" + std::to_string(server.port()) + "/x");

  struct Case {
    std::string request;
    std::string status_line;
    std::string contains;
  };
  const std::vector<Case> cases = {
      {"GET /a?b=1 HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK", "Content-Length: 11\r\n"},
      {"GET /a HTTP/1.0\n\n", "HTTP/1.1 200 OK", "Connection: close\r\n\r\npath /a"},
      {"POST /a HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", "HTTP/1.1 405 ", "Allow: GET"},
      {"DELETE /a HTTP/1.1\r\n\r\n", "HTTP/1.1 405 ", ""},
      {"NONSENSE\r\n\r\n", "HTTP/1.1 400 ", ""},
      {"GET /a\r\n\r\n", "HTTP/1.1 400 ", ""},
      {"GET a HTTP/1.1\r\n\r\n", "HTTP/1.1 400 ", ""},
      {"GET /a SMTP/1.1\r\n\r\n", "HTTP/1.1 400 ", ""},
      {"GET  /a HTTP/1.1\r\n\r\n", "HTTP/1.1 400 ", ""},
      {"GET /a HTTP/1.1\r\nX: " + std::string(20000, 'x') + "\r\n\r\n", "HTTP/1.1 431 ", ""},
  };
  for (const auto& c : cases) {
    const std::string reply = RawClient(server.port()).exchange(c.request);
    EXPECT_TRUE(reply.starts_with(c.status_line)) << c.request.substr(0, 40) << " -> " << reply.substr(0, 80);
    EXPECT_NE(reply.find(c.contains), std::string::npos) << c.request.substr(0, 40) << " -> " << reply;
  }
}

TEST(HttpServer, OneStalledClientDoesNotBlockStopping) {
  HttpServer server("127.0.0.1", 0, echo);
  { RawClient gone(server.port()); }  // connects and leaves without a word
  EXPECT_TRUE(RawClient(server.port()).exchange("GET /b HTTP/1.1\r\n\r\n").ends_with("path /b"));
  RawClient silent(server.port());  // holds the server's only connection
  server.stop();                    // returns: the wait for its request is cut short
}

// The date endpoint as `purumochi date-server` serves it: clients that
// connect and say nothing (or only part of a request) hold up nobody; the
// real request is answered while they are still open (each client gives up
// after 5 s, and one at a time the three would hold the server for 15).
TEST(HttpServer, IdleConnectionsDoNotDelayARealRequest) {
  HttpServer server("127.0.0.1", 0, pm::date_endpoint);
  RawClient idle1(server.port()), idle2(server.port()), idle3(server.port());
  idle2.send_part("GET /test.php HT");
  const std::string reply = RawClient(server.port()).exchange("GET /test.php HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(reply.starts_with("HTTP/1.1 200 OK")) << reply;
  EXPECT_TRUE(pm::parse_date_time(reply.substr(reply.find("\r\n\r\n") + 4))) << reply;
  // The idle ones were kept, not dropped to make room.
  EXPECT_TRUE(idle2.exchange("TP/1.1\r\n\r\n").starts_with("HTTP/1.1 200 OK"));
  EXPECT_TRUE(idle1.exchange("GET /nothing HTTP/1.1\r\n\r\n").starts_with("HTTP/1.1 404 "));
}

TEST(HttpServer, ABusyPortIsReportedByAddress) {
  HttpServer first("127.0.0.1", 0, echo);
  try {
    HttpServer second("127.0.0.1", first.port(), echo);
    ADD_FAILURE() << "a second server listened on the same port";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("127.0.0.1:" + std::to_string(first.port())), std::string::npos) << e.what();
  }

  std::ostringstream out, err;
  EXPECT_EQ(pm::app::run_date_server(first.port(), out, err), 1);
  EXPECT_NE(err.str().find("cannot listen on 127.0.0.1"), std::string::npos) << err.str();
}

TEST(DateEndpoint, ServesTheLocalTimeOnlyAtItsPath) {
  for (const std::string path : {"/test.php", "/test.php?t=1"}) {
    const HttpReply reply = pm::date_endpoint(path);
    EXPECT_EQ(reply.status, 200) << path;
    EXPECT_TRUE(pm::parse_date_time(reply.body)) << reply.body;
  }
  for (const std::string path : {"/", "/test.phpx", "/other/test.php"}) EXPECT_EQ(pm::date_endpoint(path).status, 404) << path;
}

}  // namespace
