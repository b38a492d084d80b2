// A loopback HTTP/1.1 server on plain POSIX sockets. One thread accepts and
// serves one connection at a time. Every wait (accept, reading the request,
// writing the reply) is a poll() on the socket and on a wake pipe, with a
// deadline, so stop() is prompt and a client that stalls cannot hold the
// server for long. Only the request line and headers are read, up to a cap;
// a request body is never needed (only GET is served).
#include "device/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

#include "engine/date_time.h"

namespace pm {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxRequestBytes = 16 * 1024;
constexpr auto kRequestTimeout = std::chrono::seconds(5);
constexpr auto kDrainTimeout = std::chrono::milliseconds(200);

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// The request line, or a status to refuse it with.
struct Request {
  int refusal = 0;
  std::string path;
};

bool is_token_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c));
}

Request parse_request(const std::string& head) {
  const std::size_t eol = head.find_first_of("\r\n");
  const std::string line = head.substr(0, eol);
  const std::size_t a = line.find(' ');
  const std::size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
  if (a == std::string::npos || b == std::string::npos || line.find(' ', b + 1) != std::string::npos) return {400, ""};
  const std::string method = line.substr(0, a);
  const std::string target = line.substr(a + 1, b - a - 1);
  const std::string version = line.substr(b + 1);
  if (method.empty() || !std::all_of(method.begin(), method.end(), is_token_char)) return {400, ""};
  if (!version.starts_with("HTTP/1.") || version.size() != 8 || !std::isdigit(static_cast<unsigned char>(version[7]))) {
    return {400, ""};
  }
  if (!target.starts_with('/')) return {400, ""};
  for (char c : target) {
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return {400, ""};
  }
  if (method != "GET") return {405, ""};
  return {0, target};
}

}  // namespace

struct HttpServer::State {
  std::string address;
  int port = 0;
  Handler handler;
  int listen_fd = -1;
  int wake_read = -1;
  int wake_write = -1;
  std::thread thread;

  ~State() {
    for (int fd : {listen_fd, wake_read, wake_write}) {
      if (fd >= 0) ::close(fd);
    }
  }

  // Waits until `fd` is ready for `events`; false on stop, timeout or error.
  bool wait(int fd, short events, Clock::time_point deadline) const {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd fds[2] = {{fd, events, 0}, {wake_read, POLLIN, 0}};
      const int n = ::poll(fds, 2, static_cast<int>(left));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || fds[1].revents) return false;
      return fds[0].revents != 0;
    }
  }

  bool stopping() const {
    pollfd p{wake_read, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }

  void run() {
    while (!stopping()) {
      if (!wait(listen_fd, POLLIN, Clock::now() + std::chrono::hours(1))) continue;
      const int conn = ::accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (conn < 0) continue;
      serve(conn);
      ::close(conn);
    }
  }

  void serve(int conn) {
    const auto deadline = Clock::now() + kRequestTimeout;
    std::string head;
    std::size_t end = std::string::npos;
    int status = 0;
    while (end == std::string::npos) {
      if (head.size() >= kMaxRequestBytes) {
        status = 431;
        break;
      }
      if (!wait(conn, POLLIN, deadline)) {
        if (stopping()) return;
        status = 408;
        break;
      }
      char buf[4096];
      const ssize_t n = ::recv(conn, buf, std::min(sizeof buf, kMaxRequestBytes - head.size()), 0);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) return;  // gone before the request was complete
      head.append(buf, static_cast<std::size_t>(n));
      end = head.find("\r\n\r\n");
      if (end == std::string::npos) end = head.find("\n\n");
    }

    HttpReply reply;
    if (status == 0) {
      const Request request = parse_request(head);
      status = request.refusal;
      if (status == 0) {
        try {
          reply = handler(request.path);
        } catch (const std::exception& e) {
          reply = {500, std::string("the handler failed: ") + e.what() + "\n"};
        }
      }
    }
    if (status != 0) reply = {status, std::string(reason(status)) + "\n"};

    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
    out += "Content-Type: " + reply.content_type + "\r\n";
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    if (reply.status == 405) out += "Allow: GET\r\n";
    out += "Connection: close\r\n\r\n";
    out += reply.body;
    send_all(conn, out, Clock::now() + kRequestTimeout);

    // Read what the client still sends before closing, so that unread input
    // does not reset the connection and lose the reply on its way.
    ::shutdown(conn, SHUT_WR);
    const auto drain_until = Clock::now() + kDrainTimeout;
    char sink[4096];
    while (wait(conn, POLLIN, drain_until)) {
      const ssize_t n = ::recv(conn, sink, sizeof sink, 0);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
    }
  }

  void send_all(int conn, const std::string& data, Clock::time_point deadline) const {
    std::size_t sent = 0;
    while (sent < data.size()) {
      const ssize_t n = ::send(conn, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        if (!wait(conn, POLLOUT, deadline)) return;
      } else {
        return;
      }
    }
  }
};

HttpServer::HttpServer(const std::string& address, int port, Handler handler) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.address = address;
  s.handler = std::move(handler);
  const std::string where = address + ":" + std::to_string(port);
  auto fail = [&](const std::string& why) { throw std::runtime_error("cannot listen on " + where + ": " + why); };
  if (port < 0 || port > 65535) fail("not a port number");

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (int rc = ::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0) {
    fail(gai_strerror(rc));
  }
  std::string why = "no address";
  for (addrinfo* ai = found; ai && s.listen_fd < 0; ai = ai->ai_next) {
    const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) {
      why = std::strerror(errno);
      continue;
    }
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, ai->ai_addr, ai->ai_addrlen) != 0 || ::listen(fd, 16) != 0) {
      why = std::strerror(errno);
      ::close(fd);
      continue;
    }
    s.listen_fd = fd;
  }
  ::freeaddrinfo(found);
  if (s.listen_fd < 0) fail(why);
  set_nonblocking(s.listen_fd);

  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  ::getsockname(s.listen_fd, reinterpret_cast<sockaddr*>(&bound), &len);
  s.port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                             : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) fail(std::strerror(errno));
  s.wake_read = pipe_fds[0];
  s.wake_write = pipe_fds[1];
  s.thread = std::thread([&s] { s.run(); });
}

HttpServer::~HttpServer() { stop(); }

int HttpServer::port() const { return state_->port; }

std::string HttpServer::url(const std::string& path) const {
  const bool v6 = state_->address.find(':') != std::string::npos;
  const std::string host = v6 ? "[" + state_->address + "]" : state_->address;
  return "http://" + host + ":" + std::to_string(state_->port) + path;
}

void HttpServer::stop() {
  if (!state_->thread.joinable()) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(state_->wake_write, &byte, 1);
  state_->thread.join();
}

HttpReply date_endpoint(const std::string& path) {
  const std::string route = path.substr(0, path.find('?'));
  if (route != "/test.php") return {404, "not found\n"};
  return {200, local_now().text()};
}

}  // namespace pm
