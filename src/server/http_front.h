// The API over HTTP/1.1 (cpp-httplib), with TLS when a certificate and key
// are given. Plain HTTP is served only as asked: on a loopback address it is
// the normal set-up behind a local TLS proxy; on any other address a warning
// says that passwords and tokens would cross the network readable.
//
// Every request is written to the access log as one JSON line (never a body,
// a password or a token).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pm::server {

class Api;
struct PeerStream;

struct FrontSettings {
  std::string address = "127.0.0.1";
  int port = 8700;  // 0 picks a free one
  std::string tls_cert, tls_key;
  int threads = 64;  // requests served at once (plain HTTP); connections served at once (TLS)
  std::size_t max_body_bytes = 16 * 1024;
  std::size_t max_submit_bytes = 64 * 1024;  // a score submit, which carries replays
  // Take the client address from X-Forwarded-For (set only behind a proxy you run).
  bool trust_proxy = false;
  // Plain HTTP: each request must arrive whole (head and body) within this
  // time of its first byte, and one client address may hold this many
  // connections (not counted behind a trusted proxy, which sees to it).
  std::chrono::milliseconds request_deadline{10000};
  int connections_per_address = 64;
  // Origins of web pages that may call the API (CORS); empty: none.
  std::vector<std::string> allowed_origins;
  std::function<void(const std::string& line)> access_log;
  std::function<void(const std::string& line)> warn;
};

bool is_loopback(const std::string& address);

class HttpFront {
 public:
  // Binds at once; throws std::runtime_error naming the address when it
  // cannot, or when the certificate or key cannot be loaded.
  HttpFront(Api& api, FrontSettings settings);
  ~HttpFront();  // stops and joins
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  int port() const { return port_; }
  std::string base_url() const;
  bool tls() const { return !settings_.tls_cert.empty(); }
  // Serves on its own thread until stop().
  void start();
  void stop();

 private:
  // Answers a connection refused before its request was read, and logs it.
  void refuse(const PeerStream& peer, int status);

  struct Impl;
  Api& api_;
  FrontSettings settings_;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace pm::server
