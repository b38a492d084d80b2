// Plain-HTTP connections served without giving a thread to any client
// before its request is whole: one thread watches every connection (epoll),
// reads what arrives and frames requests (request_framer.h); only a complete
// request goes to a worker. So a client that trickles its head or body, or
// opens connections and says nothing, holds a little memory and no worker.
//
// Every request must arrive whole within `request_deadline` of its first
// byte (not per read), and a kept-alive connection may wait `idle_timeout`
// for its next one. Each client address may hold `per_address` connections
// at once. A worker writes what the socket takes at once; the loop writes
// the rest as the client reads it (within `write_timeout`), so a client that
// does not read its replies holds no worker either.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "server/request_framer.h"

namespace pm::server {

struct LoopSettings {
  int workers = 64;
  FramerLimits limits;
  std::chrono::milliseconds request_deadline{10000};
  std::chrono::milliseconds idle_timeout{5000};
  std::chrono::milliseconds write_timeout{10000};
  int per_address = 64;  // 0: no cap
  int max_connections = 8192;
};

// What the loop hands on: one connection with one framed request.
struct PeerStream {
  int fd = -1;
  std::string address;
  int port = 0;
  std::string local_address;
  int local_port = 0;
  std::chrono::milliseconds write_timeout{10000};
};

class ConnectionLoop {
 public:
  // Serves `request` (framed) on the connection, putting the reply in
  // `reply`; true when the connection may stay open for another request.
  // `close` asks it to end after this one.
  using Serve =
      std::function<bool(const PeerStream& peer, const std::string& request, bool close, std::string& reply)>;
  // Answers a connection the loop refuses itself (400, 408, 429, 431, 501,
  // 503) and is closing.
  using Refuse = std::function<void(const PeerStream& peer, int status)>;

  // Takes over `listening` (a bound, listening socket).
  ConnectionLoop(int listening, LoopSettings settings, Serve serve, Refuse refuse);
  ~ConnectionLoop();  // stops and joins
  ConnectionLoop(const ConnectionLoop&) = delete;
  ConnectionLoop& operator=(const ConnectionLoop&) = delete;

  // Runs until stop(), on the calling thread.
  void run();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Writes all of `data` to a non-blocking socket within `timeout`; false when
// the peer is gone or too slow to take it.
bool write_all(int fd, const char* data, std::size_t size, std::chrono::milliseconds timeout);

}  // namespace pm::server
