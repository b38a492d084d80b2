// A loopback HTTP/1.1 server on plain POSIX sockets. One thread serves every
// open connection at once: a single poll() waits on the listening socket, on
// each connection and on a wake pipe, so a client that connects and says
// nothing delays nobody else, and stop() is prompt. Each connection has a
// deadline for its request and for its reply, so a stalled one is dropped;
// beyond kMaxConnections new ones wait in the listen backlog. Only the
// request line and headers are read, up to a cap; a request body is never
// needed (only GET is served).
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
#include <vector>

#include "engine/date_time.h"

namespace pm {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxRequestBytes = 16 * 1024;
constexpr auto kRequestTimeout = std::chrono::seconds(5);
constexpr auto kDrainTimeout = std::chrono::milliseconds(200);
constexpr std::size_t kMaxConnections = 64;

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    // A handler may return a status outside this list; the reply line still needs some text.
    default: return "Status";
  }
}

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// The request line, or a status to refuse it with.
struct Request {
  // 0 means the request is accepted and `path` is set.
  int refusal = 0;
  std::string path;
};

// The characters HTTP allows in a method name. strchr also finds the terminating zero of its list,
// so '\0' is ruled out first.
bool is_token_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c));
}

// Looks at the first line only. "GET /a?b=1 HTTP/1.1" has its spaces at 3 and 10, which gives the
// method "GET", the target "/a?b=1" and an eight-character version. The query stays in the
// returned path.
Request parse_request(const std::string& head) {
  const std::size_t eol = head.find_first_of("\r\n");
  const std::string line = head.substr(0, eol);
  const std::size_t a = line.find(' ');
  const std::size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
  // Exactly two spaces are required; a third makes the line malformed.
  if (a == std::string::npos || b == std::string::npos || line.find(' ', b + 1) != std::string::npos) return {400, ""};
  const std::string method = line.substr(0, a);
  const std::string target = line.substr(a + 1, b - a - 1);
  const std::string version = line.substr(b + 1);
  if (method.empty() || !std::all_of(method.begin(), method.end(), is_token_char)) return {400, ""};
  // Seven fixed characters and one digit, so HTTP/1.0 and HTTP/1.1 both pass.
  if (!version.starts_with("HTTP/1.") || version.size() != 8 || !std::isdigit(static_cast<unsigned char>(version[7]))) {
    return {400, ""};
  }
  if (!target.starts_with('/')) return {400, ""};
  for (char c : target) {
    // The cast keeps bytes from 0x80 up out of this test where char is signed; they are accepted.
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return {400, ""};
  }
  // Checked last, so 405 goes only to a well-formed request and a malformed one gets 400 whatever
  // its method.
  if (method != "GET") return {405, ""};
  return {0, target};
}

}  // namespace

// One client's connection, from its first byte to its close.
struct Connection {
  enum class Phase { reading, writing, draining, done };
  int fd = -1;
  Phase phase = Phase::reading;
  // An absolute time, set on entering a phase. Partial reads and sends do not move it.
  Clock::time_point deadline;
  std::string head;  // the request so far
  std::string out;   // the reply
  std::size_t sent = 0;
};

struct HttpServer::State {
  std::string address;
  int port = 0;
  // Runs on the server thread, so a slow handler holds up every connection.
  Handler handler;
  int listen_fd = -1;
  int wake_read = -1;
  int wake_write = -1;
  std::thread thread;
  std::vector<Connection> connections;

  // Needs the thread to have ended, since run() uses these descriptors. Finished connections were
  // closed and erased in their own round, so none is closed twice here.
  ~State() {
    for (const Connection& c : connections) ::close(c.fd);
    for (int fd : {listen_fd, wake_read, wake_write}) {
      if (fd >= 0) ::close(fd);
    }
  }

  void run() {
    std::vector<pollfd> fds;
    for (;;) {
      fds.clear();
      fds.push_back({wake_read, POLLIN, 0});
      // At the limit the listening socket is polled for no events; otherwise a waiting client
      // would wake poll() again and again with no slot to put it in.
      fds.push_back({listen_fd, static_cast<short>(connections.size() < kMaxConnections ? POLLIN : 0), 0});
      // With no connections there is no deadline, and -1 waits until a client or stop() arrives.
      int timeout = -1;
      const auto now = Clock::now();
      for (const Connection& c : connections) {
        fds.push_back({c.fd, static_cast<short>(c.phase == Connection::Phase::writing ? POLLOUT : POLLIN), 0});
        // Rounded up, so 0.4 ms left waits 1 ms instead of spinning on a zero timeout until the
        // deadline. A deadline already passed clamps to 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(c.deadline - now).count();
        const int ms = static_cast<int>(std::clamp<long long>(left, 0, 60'000));
        timeout = timeout < 0 ? ms : std::min(timeout, ms);
      }
      const int n = ::poll(fds.data(), fds.size(), timeout);
      if (n < 0 && errno != EINTR) return;
      if (n < 0) continue;
      if (fds[0].revents) return;  // stop(): open connections are simply closed
      const auto at = Clock::now();
      for (std::size_t i = 0; i < connections.size(); ++i) {
        Connection& c = connections[i];
        // Entries 0 and 1 are the wake pipe and the listener, so connection i is at i + 2. This
        // holds because connections are erased and accepted only after the loop.
        if (fds[i + 2].revents)
          step(c);
        else if (at >= c.deadline)
          expire(c);
      }
      // Closing happens here only, after every connection has been stepped. It comes before
      // accepting, so the freed slots can be used in the same round.
      std::erase_if(connections, [](const Connection& c) {
        if (c.phase != Connection::Phase::done) return false;
        ::close(c.fd);
        return true;
      });
      if (fds[1].revents) accept_new();
    }
  }

  void accept_new() {
    while (connections.size() < kMaxConnections) {
      const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      // The listening socket does not block, so an empty backlog ends the loop here.
      if (fd < 0) return;
      Connection c;
      c.fd = fd;
      c.deadline = Clock::now() + kRequestTimeout;
      connections.push_back(std::move(c));
    }
  }

  // The socket is ready for what the connection waits for.
  void step(Connection& c) {
    switch (c.phase) {
      case Connection::Phase::reading: read_request(c); break;
      case Connection::Phase::writing: write_reply(c); break;
      case Connection::Phase::draining: drain(c); break;
      case Connection::Phase::done: break;
    }
  }

  // The deadline passed with nothing to do.
  void expire(Connection& c) {
    // A late request still gets a reply, with a fresh deadline for sending it; a late reply or
    // drain is just closed.
    if (c.phase == Connection::Phase::reading)
      answer(c, {408, std::string(reason(408)) + "\n"});
    else
      c.phase = Connection::Phase::done;
  }

  void read_request(Connection& c) {
    char buf[4096];
    // The length is never 0, because a full `head` has already been answered. With 16,000 bytes
    // held, at most 384 more are read.
    const ssize_t n = ::recv(c.fd, buf, std::min(sizeof buf, kMaxRequestBytes - c.head.size()), 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
      c.phase = Connection::Phase::done;  // gone before the request was complete
      return;
    }
    c.head.append(buf, static_cast<std::size_t>(n));
    // The whole of `head` is searched, so a blank line split between two reads is found. Bare line
    // feeds count too. This test comes before the size test, so a request that ends exactly at the
    // cap is served.
    if (c.head.find("\r\n\r\n") != std::string::npos || c.head.find("\n\n") != std::string::npos) {
      answer(c, reply_to(c.head));
    } else if (c.head.size() >= kMaxRequestBytes) {
      answer(c, {431, std::string(reason(431)) + "\n"});
    }
  }

  HttpReply reply_to(const std::string& head) const {
    const Request request = parse_request(head);
    if (request.refusal != 0) return {request.refusal, std::string(reason(request.refusal)) + "\n"};
    // An exception leaving the thread would end the whole program, so a failing handler becomes a
    // 500 reply.
    try {
      return handler(request.path);
    } catch (const std::exception& e) {
      return {500, std::string("the handler failed: ") + e.what() + "\n"};
    }
  }

  // Called once per connection, only from the reading phase, so `sent` is still 0 when the reply
  // is built.
  void answer(Connection& c, const HttpReply& reply) {
    std::string& out = c.out;
    out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
    out += "Content-Type: " + reply.content_type + "\r\n";
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    if (reply.status == 405) out += "Allow: GET\r\n";
    // Each connection carries one request, which is why bytes after the headers can be ignored.
    out += "Connection: close\r\n\r\n";
    out += reply.body;
    c.head.clear();
    c.phase = Connection::Phase::writing;
    c.deadline = Clock::now() + kRequestTimeout;
    // Tried at once: a short reply usually fits the socket buffer and needs no further poll round.
    write_reply(c);
  }

  void write_reply(Connection& c) {
    while (c.sent < c.out.size()) {
      // Without MSG_NOSIGNAL a client that has already closed would raise SIGPIPE, which by
      // default ends the process.
      const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
      if (n > 0) {
        c.sent += static_cast<std::size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;  // the rest when the socket has room
      } else {
        c.phase = Connection::Phase::done;
        return;
      }
    }
    // Read what the client still sends before closing, so that unread input
    // does not reset the connection and lose the reply on its way.
    ::shutdown(c.fd, SHUT_WR);
    c.phase = Connection::Phase::draining;
    c.deadline = Clock::now() + kDrainTimeout;
  }

  void drain(Connection& c) {
    char sink[4096];
    const ssize_t n = ::recv(c.fd, sink, sizeof sink, 0);
    // 0 means the client has closed its side too. Anything received is dropped, and the connection
    // stays until then or until the drain deadline.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) c.phase = Connection::Phase::done;
  }
};

// Binds, learns the real port, makes the wake pipe and only then starts the thread. Every failure
// throws, and State's destructor closes whatever was opened by then.
HttpServer::HttpServer(const std::string& address, int port, Handler handler) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.address = address;
  s.handler = std::move(handler);
  const std::string where = address + ":" + std::to_string(port);
  auto fail = [&](const std::string& why) { throw std::runtime_error("cannot listen on " + where + ": " + why); };
  // Port 0 is allowed: the system picks a free one, and getsockname below reads it back.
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
  // The first address that both binds and listens wins. If none does, `why` holds the failure of
  // the last one tried.
  for (addrinfo* ai = found; ai && s.listen_fd < 0; ai = ai->ai_next) {
    const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) {
      why = std::strerror(errno);
      continue;
    }
    // Lets a restarted server bind its port while old connections on it are still in TIME_WAIT.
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
  // IPv4 and IPv6 keep the port in different structures, both in network byte order: the bytes
  // 0x1F 0x90 are port 8080.
  s.port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                             : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) fail(std::strerror(errno));
  s.wake_read = pipe_fds[0];
  s.wake_write = pipe_fds[1];
  // Started last, when all that run() reads is set. State lives on the heap, so the captured
  // reference stays valid until state_ is destroyed.
  s.thread = std::thread([&s] { s.run(); });
}

HttpServer::~HttpServer() { stop(); }

int HttpServer::port() const { return state_->port; }

std::string HttpServer::url(const std::string& path) const {
  // An IPv6 address needs brackets, or its colons would run into the one before the port.
  const bool v6 = state_->address.find(':') != std::string::npos;
  const std::string host = v6 ? "[" + state_->address + "]" : state_->address;
  return "http://" + host + ":" + std::to_string(state_->port) + path;
}

// Safe to repeat: after the first join the thread is no longer joinable, so the destructor's call
// returns at once. It must not be called from the handler, as the thread would then join itself.
void HttpServer::stop() {
  if (!state_->thread.joinable()) return;
  const char byte = 1;
  // The byte is never read; its arrival alone makes run() return.
  [[maybe_unused]] const ssize_t n = ::write(state_->wake_write, &byte, 1);
  state_->thread.join();
}

HttpReply date_endpoint(const std::string& path) {
  // The query is cut off before matching, so "/test.php?x=1" is served like "/test.php".
  const std::string route = path.substr(0, path.find('?'));
  if (route != "/test.php") return {404, "not found\n"};
  return {200, local_now().text()};
}

}  // namespace pm
