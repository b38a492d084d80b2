// Plain loopback sockets for the HTTP targets: a client that sends bytes and
// reads the answer to its end, and a listener that answers every connection
// with bytes it is handed.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fuzz_support.h"

namespace pm::fuzz {

inline sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// Reads until the peer closes or nothing comes for `quiet`.
inline std::string read_to_end(int fd, std::chrono::milliseconds quiet) {
  std::string got;
  char buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0) break;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

inline void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;  // the peer has gone: what it did with the rest is its business
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// A connected socket to 127.0.0.1:`port`. Each comes from another loopback
// address (127.0.0.2 up to 127.255.255.254 in turn): a server that closes
// first keeps every connection in TIME_WAIT for a minute, and from one
// address a long run would use up the ephemeral ports. Should the ports run
// out all the same, it waits for them (up to a minute) rather than failing.
inline int connect_loopback(int port) {
  static std::atomic<std::uint32_t> next{0};
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (;;) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) fail("no socket");
    // 2 .. 0xfffffe: never the network or broadcast address of 127/8.
    const std::uint32_t host = 2 + next.fetch_add(1) % 0xfffffdu;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl((127u << 24) | host);
    const sockaddr_in to = loopback(port);
    int why = 0;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) {
      why = errno;
    } else if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
      return fd;
    } else if ((why = errno) == EINTR) {
      // libFuzzer's timer interrupted it: the connection goes on by itself.
      pollfd p{fd, POLLOUT, 0};
      socklen_t len = sizeof why;
      if (::poll(&p, 1, 10000) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &why, &len) == 0 && why == 0)
        return fd;
    }
    ::close(fd);
    if ((why != EADDRNOTAVAIL && why != EADDRINUSE && why != EAGAIN && why != EINTR) ||
        std::chrono::steady_clock::now() > give_up)
      fail(std::string("cannot connect to the server: ") + std::strerror(why));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Connects to 127.0.0.1:`port`, sends `request`, ends the sending side and
// returns everything the server answers.
inline std::string exchange(int port, std::string_view request) {
  const int fd = connect_loopback(port);
  send_all(fd, request);
  ::shutdown(fd, SHUT_WR);
  std::string reply = read_to_end(fd, std::chrono::seconds(10));
  // Closed with a reset: this side ended first, and a close in order would
  // leave its port waiting out TIME_WAIT; tens of thousands of exchanges a
  // minute would use up the loopback's ephemeral ports.
  const linger reset{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  ::close(fd);
  return reply;
}

// Listens on a free loopback port; every connection gets the request read up
// to its blank line, then the bytes of `reply` and a close.
class CannedServer {
 public:
  CannedServer() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(0);
    const int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_fd_, 16) != 0)
      fail("cannot listen on loopback");
    socklen_t len = sizeof a;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
    thread_.detach();  // lives as long as the process
  }
  int port() const { return port_; }
  void set_reply(std::string reply) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
  }

 private:
  void run() {
    // Answered connections wait here for the client to close its side; then
    // (or after two seconds) this side goes with a reset. A close in order
    // would keep each in TIME_WAIT for a minute, and a long run would use up
    // the loopback's ports.
    struct Closing {
      int fd;
      std::chrono::steady_clock::time_point until;
    };
    std::vector<Closing> closing;
    auto reset_close = [](int fd) {
      const linger reset{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      ::close(fd);
    };
    for (;;) {
      std::vector<pollfd> watch{{listen_fd_, POLLIN, 0}};
      for (const Closing& c : closing) watch.push_back({c.fd, POLLIN, 0});
      ::poll(watch.data(), watch.size(), 100);
      const auto now = std::chrono::steady_clock::now();
      std::vector<Closing> still;
      for (std::size_t i = 0; i < closing.size(); ++i) {
        char byte;
        const bool done = (watch[i + 1].revents != 0 && ::recv(closing[i].fd, &byte, 1, MSG_DONTWAIT) <= 0) ||
                          now > closing[i].until;
        if (done) reset_close(closing[i].fd);
        else still.push_back(closing[i]);
      }
      closing.swap(still);
      if (!(watch[0].revents & POLLIN)) continue;
      const int conn = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (conn < 0) continue;
      std::string head;
      char buf[4096];
      while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd p{conn, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) break;
        const ssize_t n = ::recv(conn, buf, sizeof buf, 0);
        if (n <= 0) break;
        head.append(buf, static_cast<std::size_t>(n));
      }
      std::string reply;
      {
        std::lock_guard lock(mutex_);
        reply = reply_;
      }
      send_all(conn, reply);
      ::shutdown(conn, SHUT_WR);
      closing.push_back({conn, now + std::chrono::seconds(2)});
    }
  }

  int listen_fd_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::string reply_;
  std::thread thread_;
};

}  // namespace pm::fuzz
