/*
 * Puts an HTTP or HTTPS listener in front of Api: the constructor configures and binds, start()
 * serves on a thread of its own, stop() ends and joins it. With TLS, httplib reads the requests
 * itself; plain HTTP goes through ConnectionLoop, which passes each framed request to httplib by
 * way of FramedStream. Both ways meet in the same handlers, where serve answers preflights and
 * turns other requests into an ApiRequest. The error handler fills in error replies that have no
 * body, and the logger then writes a JSON line from t_in_flight.
 */
#include "server/http_front.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "server/api.h"
#include "server/connection_loop.h"
#include "server/cors.h"

namespace pm::server {

namespace {

// What the access log needs from a request that httplib's logger does not
// carry: set on the thread that serves it.
struct InFlight {
  // Taken when serve begins, after the body has been read, so the logged "ms" leaves out the time
  // spent receiving it.
  std::chrono::steady_clock::time_point started;
  std::string error;
  std::string client;
  // Stays false for a request that never reaches serve, such as one refused with 413; the logger
  // then leaves out "ms".
  bool active = false;
};
// Needs no lock: httplib calls the handler, the error handler and the logger for one request on
// the same thread.
thread_local InFlight t_in_flight;

std::string utc_now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  // Milliseconds since the epoch modulo 1000 give the fraction: 1700000000123 prints as .123.
  const long ms = static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char out[64];
  std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return out;
}

std::string client_address(const httplib::Request& req, bool trust_proxy) {
  if (trust_proxy && req.has_header("X-Forwarded-For")) {
    // The proxy appends the address it saw: the last entry of the last line
    // is the one it vouches for. Earlier lines and entries are the client's own.
    const std::size_t lines = req.get_header_value_count("X-Forwarded-For");
    std::string chain = req.get_header_value("X-Forwarded-For", lines - 1);
    std::size_t comma = chain.rfind(',');
    std::string last = comma == std::string::npos ? chain : chain.substr(comma + 1);
    while (!last.empty() && last.front() == ' ') last.erase(0, 1);
    while (!last.empty() && last.back() == ' ') last.pop_back();
    // An empty entry, or one longer than 64 characters, falls through to the address of the
    // socket's peer.
    if (!last.empty() && last.size() <= 64) return last;
  }
  return req.remote_addr;
}

// 429 and 503 have no case here and would come out as "bad_request" and "internal", so refuse()
// names the codes for those two itself. A new status needs a case to get its own code.
const char* code_for_status(int status) {
  switch (status) {
    case 400: return "bad_request";
    case 404: return "not_found";
    case 405: return "method_not_allowed";
    case 408: return "request_timeout";
    case 413: return "payload_too_large";
    case 415: return "unsupported_media_type";
    case 431: return "headers_too_large";
    case 501: return "not_implemented";
    default: return status >= 500 ? "internal" : "bad_request";
  }
}

const char* reason(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 408: return "Request Timeout";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    default: return "Service Unavailable";
  }
}

}  // namespace

bool is_loopback(const std::string& address) {
  return address == "localhost" || address == "::1" || address.rfind("127.", 0) == 0;
}

// httplib's request handling, reached for requests the connection loop has
// already read whole.
class FramedServer : public httplib::Server {
 public:
  using httplib::Server::process_request;
};

// One framed request to read, and its reply gathered for the connection loop.
class FramedStream : public httplib::Stream {
 public:
  // Keeps references, not copies: peer, request and reply must outlive the stream, which the
  // loop's callback creates for one call.
  FramedStream(const PeerStream& peer, const std::string& request, std::string& reply)
      : peer_(peer), request_(request), reply_(reply) {}
  bool is_readable() const override { return at_ < request_.size(); }
  bool is_writable() const override { return true; }
  // Hands out the request from at_ onwards and returns 0 once it is used up, which httplib takes
  // as the end of the stream. With 100 bytes held and at_ at 90, a read of 64 copies 10.
  ssize_t read(char* ptr, size_t size) override {
    const std::size_t n = std::min(size, request_.size() - at_);
    std::memcpy(ptr, request_.data() + at_, n);
    at_ += n;
    return static_cast<ssize_t>(n);
  }
  // Takes everything at once, so httplib never sees a short write; the bytes reach the client
  // later, through the connection loop.
  ssize_t write(const char* ptr, size_t size) override {
    reply_.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = peer_.address;
    port = peer_.port;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = peer_.local_address;
    port = peer_.local_port;
  }
  socket_t socket() const override { return peer_.fd; }

 private:
  const PeerStream& peer_;
  const std::string& request_;
  std::string& reply_;
  std::size_t at_ = 0;
};

struct HttpFront::Impl {
  std::unique_ptr<httplib::Server> server;
  // Declared after server and so destroyed before it: the loop's callback holds a plain pointer to
  // the server.
  std::unique_ptr<ConnectionLoop> loop;  // plain HTTP only
  CorsPolicy cors;
};

HttpFront::HttpFront(Api& api, FrontSettings settings)
    : api_(api), settings_(std::move(settings)), impl_(std::make_unique<Impl>()) {
  if (settings_.tls_cert.empty() != settings_.tls_key.empty())
    throw std::runtime_error("TLS needs both --tls-cert and --tls-key");
  if (tls()) {
    auto ssl = std::make_unique<httplib::SSLServer>(settings_.tls_cert.c_str(), settings_.tls_key.c_str());
    if (!ssl->is_valid())
      throw std::runtime_error("cannot load the TLS certificate " + settings_.tls_cert + " with the key " +
                               settings_.tls_key);
    impl_->server = std::move(ssl);
  } else {
    impl_->server = std::make_unique<FramedServer>();
    if (!is_loopback(settings_.address) && settings_.warn)
      settings_.warn("warning: serving plain HTTP on " + settings_.address +
                     ": passwords and session tokens would cross the network readable. Give --tls-cert and "
                     "--tls-key, or listen on 127.0.0.1 behind a TLS proxy.");
  }
  httplib::Server& s = *impl_->server;
  const int threads = std::max(2, settings_.threads);
  s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  FramerLimits limits;
  limits.max_body_bytes = settings_.max_body_bytes;
  limits.max_submit_bytes = settings_.max_submit_bytes;
  // httplib knows one limit for all paths, so it gets the larger; with_body and the pre-routing
  // handler apply the one body_limit() picks for the method and path.
  s.set_payload_max_length(std::max(limits.max_body_bytes, limits.max_submit_bytes));
  s.set_read_timeout(10, 0);
  s.set_write_timeout(10, 0);
  s.set_keep_alive_max_count(1000);
  s.set_keep_alive_timeout(5);
  // httplib writes a reply's head and body apart: without this, Nagle's wait
  // for the client's delayed ACK adds 40 ms to every reply.
  s.set_tcp_nodelay(true);

  // One handler for every path and method: the API routes by itself. (A
  // pre-routing handler would run before the body is read.)
  impl_->cors = CorsPolicy(settings_.allowed_origins);
  auto serve = [this, &cors = impl_->cors](const httplib::Request& req, httplib::Response& res,
                                           const std::string& body) {
    t_in_flight = {std::chrono::steady_clock::now(), "", client_address(req, settings_.trust_proxy), true};
    const std::string origin = req.get_header_value("Origin");
    // Added first so that preflight answers carry them too: a browser rejects a preflight reply
    // that does not allow its origin.
    for (const auto& [key, value] : cors.reply_headers(origin)) res.set_header(key, value);
    if (req.method == "OPTIONS" && !origin.empty() && req.has_header("Access-Control-Request-Method")) {
      // A browser's preflight: answered here, the API never sees it.
      if (!cors.allows(origin)) {
        ApiReply refused = error_reply("origin_not_allowed");
        t_in_flight.error = refused.error_code;
        res.status = refused.status;
        res.set_content(refused.body, refused.content_type);
        return;
      }
      for (const auto& [key, value] : CorsPolicy::preflight_headers()) res.set_header(key, value);
      res.status = 204;
      return;
    }
    ApiRequest request;
    request.method = req.method;
    request.path = req.path;
    for (const auto& [key, value] : req.params) request.query.emplace(key, value);
    request.authorization = req.get_header_value("Authorization");
    request.content_type = req.get_header_value("Content-Type");
    request.body = body;
    request.client_address = t_in_flight.client;
    ApiReply reply = api_.handle(request);
    t_in_flight.error = reply.error_code;
    res.status = reply.status;
    for (const auto& [key, value] : reply.headers) res.set_header(key, value);
    if (!reply.body.empty()) res.set_content(reply.body, reply.content_type);
  };
  auto without_body = [serve](const httplib::Request& req, httplib::Response& res) { serve(req, res, req.body); };
  // Bodies are read here rather than by httplib, which would take a chunked
  // body of any size: reading stops at the limit. (Plain HTTP is framed, and
  // limited, before it gets here.)
  auto with_body = [serve, limits](const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& reader) {
    const std::size_t limit = body_limit(limits, req.method, req.path);
    std::string body;
    bool over = false;
    const bool whole = reader([&](const char* data, std::size_t size) {
      // Checked before appending, so body never grows past the limit: with a limit of 1000, 900
      // bytes held and 200 arriving, nothing is added and returning false ends the read. Exactly
      // 1000 bytes pass.
      over = body.size() + size > limit;
      if (!over) body.append(data, size);
      return !over;
    });
    // A body that did not arrive whole never reaches the API; only a status is set, and the error
    // handler adds the reply's text.
    if (!whole) {
      res.status = over || res.status == 413 ? 413 : 400;  // httplib says 413 for a Content-Length over the limit
      return;
    }
    serve(req, res, body);
  };
  s.Get(".*", without_body);
  s.Options(".*", without_body);
  s.Post(".*", with_body);
  s.Put(".*", with_body);
  s.Patch(".*", with_body);
  s.Delete(".*", with_body);
  // A body over the limit is refused before it is read, whatever the method
  // (httplib would read a chunked body of a GET whole, and ignore a
  // Content-Length there).
  s.set_pre_routing_handler([limits](const httplib::Request& req, httplib::Response& res) {
    const std::size_t limit = body_limit(limits, req.method, req.path);
    const std::string length = req.get_header_value("Content-Length");
    // Up to 18 digits always fit in 64 bits; anything longer counts as over without being parsed.
    // With a limit of 1000, "1000" passes and "1001" does not.
    const bool over = length.size() > 18 || (!length.empty() && std::strtoull(length.c_str(), nullptr, 10) > limit);
    // These methods go to without_body, where nothing counts the bytes as they arrive, so a
    // chunked body, which announces no size, is refused outright.
    const bool chunked_without_reader =
        req.has_header("Transfer-Encoding") && (req.method == "GET" || req.method == "OPTIONS" || req.method == "HEAD");
    if (over || chunked_without_reader) {
      res.status = 413;
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Replies httplib makes itself (a body over the limit, a request it cannot read).
  s.set_error_handler([&cors = impl_->cors](const httplib::Request& req, httplib::Response& res) {
    // Replies the API made carry them already.
    if (!res.has_header("Vary") && !res.has_header("Access-Control-Allow-Origin"))
      for (const auto& [key, value] : cors.reply_headers(req.get_header_value("Origin"))) res.set_header(key, value);
    if (!res.body.empty() || res.status == 204) return;
    ApiReply reply = error_reply(code_for_status(res.status));
    reply.status = res.status;
    res.set_content(reply.body, reply.content_type);
    t_in_flight.error = code_for_status(res.status);
  });
  s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    if (!settings_.access_log) return;
    nlohmann::json line = {{"time", utc_now()},
                           {"client", t_in_flight.active ? t_in_flight.client : req.remote_addr},
                           {"method", req.method},
                           {"path", req.path},
                           {"status", res.status},
                           {"bytes", res.body.size()}};
    if (t_in_flight.active)
      line["ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t_in_flight.started)
                       .count();
    if (!t_in_flight.error.empty()) line["error"] = t_in_flight.error;
    // Threads serve many requests: left in place, this client and error would show up in the log
    // line of a later request that never reaches serve.
    t_in_flight = {};
    // A path can hold bytes that are not valid UTF-8, on which dump() throws by default; replace
    // substitutes them, and -1 keeps the record on one line.
    settings_.access_log(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  });

  // httplib listens with a backlog of 5: a burst of clients connecting at
  // once would see refused or stalled connections. Listening again on the
  // same socket raises it.
  int listening = -1;
  // httplib calls this while it binds, which gives access to the descriptor. It takes the place of
  // the default options, so it must apply them itself.
  s.set_socket_options([&listening](socket_t sock) {
    httplib::default_socket_options(sock);
    listening = sock;
  });
  port_ = settings_.port == 0 ? s.bind_to_any_port(settings_.address)
                              : (s.bind_to_port(settings_.address, settings_.port) ? settings_.port : -1);
  if (port_ <= 0)
    throw std::runtime_error("cannot listen on " + settings_.address + ":" + std::to_string(settings_.port));
  s.set_socket_options(httplib::default_socket_options);  // the capture above is gone after this
  if (listening >= 0) ::listen(listening, SOMAXCONN);
  // TLS connections are accepted by httplib itself once start() calls listen_after_bind(). Without
  // a captured socket, plain HTTP is served that way as well.
  if (tls() || listening < 0) return;

  LoopSettings loop;
  loop.workers = threads;
  loop.limits = limits;
  loop.request_deadline = settings_.request_deadline;
  // Behind a proxy the connections come from the proxy's own address, so a cap per address would
  // limit all clients together; 0 turns it off.
  loop.per_address = settings_.trust_proxy ? 0 : settings_.connections_per_address;
  auto* framed = static_cast<FramedServer*>(impl_->server.get());
  impl_->loop = std::make_unique<ConnectionLoop>(
      listening, loop,
      [framed](const PeerStream& peer, const std::string& request, bool close, std::string& reply) {
        FramedStream stream(peer, request, reply);
        bool closed = false;
        const bool written = framed->process_request(stream, close, closed, {});
        // The connection may stay open only if the reply was written and httplib did not mark it
        // closed, as it does after "Connection: close".
        return written && !closed;
      },
      [this](const PeerStream& peer, int status) { refuse(peer, status); });
}

void HttpFront::refuse(const PeerStream& peer, int status) {
  const char* code = status == 429 ? "too_many_connections" : status == 503 ? "unavailable" : code_for_status(status);
  ApiReply reply = error_reply(code);
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) +
                     "\r\nContent-Type: " + reply.content_type + "\r\nContent-Length: " +
                     std::to_string(reply.body.size()) + "\r\nConnection: close\r\n";
  if (status == 503) reply.headers.emplace_back("Retry-After", "5");
  for (const auto& [key, value] : reply.headers) head += key + ": " + value + "\r\n";
  head += "\r\n" + reply.body;
  // The result is ignored: the connection closes either way, and the refusal is logged even if the
  // client never took the reply.
  write_all(peer.fd, head.data(), head.size(), peer.write_timeout);
  if (settings_.access_log) {
    nlohmann::json line = {{"time", utc_now()}, {"client", peer.address}, {"status", status},
                           {"bytes", reply.body.size()}, {"error", code}};
    settings_.access_log(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
}

// Joins before the members go: the thread uses impl_, and destroying a joinable std::thread ends
// the process.
HttpFront::~HttpFront() { stop(); }

std::string HttpFront::base_url() const {
  // A colon marks an IPv6 address, which a URL needs in brackets: ::1 with port 8080 gives
  // [::1]:8080.
  const std::string host = settings_.address.find(':') != std::string::npos ? "[" + settings_.address + "]"
                                                                          : settings_.address;
  return std::string(tls() ? "https://" : "http://") + host + ":" + std::to_string(port_);
}

// The socket has been listening since the constructor, so earlier clients wait in the backlog.
// Call it once: assigning to a thread_ not yet joined ends the process.
void HttpFront::start() {
  if (impl_->loop) thread_ = std::thread([this] { impl_->loop->run(); });
  else thread_ = std::thread([this] { impl_->server->listen_after_bind(); });
}

// Stops whichever side start() launched, then waits for it. A repeated call, as from the
// destructor after an explicit stop(), finds no thread to join.
void HttpFront::stop() {
  if (impl_ && impl_->loop) impl_->loop->stop();
  else if (impl_ && impl_->server) impl_->server->stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace pm::server
