// Web requests: a GET of a URL (or any method with headers and a body, for
// the game server's API) that completes in the background and is polled
// from the frame, so no frame ever waits on the network.
//
//   auto request = engine.web().get(url);
//   co_await wait_until([&] { return request->done(); });
//   if (request->error().empty()) use(request->body());
//
// A request's state changes only in poll(), which the engine calls once a
// frame on the main thread; readers on the main thread need no lock.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace pm {

// A request with a method, headers and a body (a GET of a URL is the plain case).
struct WebCall {
  std::string method = "GET";
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::string body;
};

class WebRequest {
 public:
  bool done() const { return done_; }
  // "" on success; otherwise what went wrong, for the diagnostic log.
  const std::string& error() const { return error_; }
  const std::string& body() const { return body_; }
  const std::string& url() const { return url_; }
  // The HTTP status of the reply; 0 when none came. A status outside 2xx is
  // also an error ("HTTP 409"), and the body is the reply's, so a caller can
  // read what the server said.
  int status() const { return status_; }

  // Transports only.
  explicit WebRequest(std::string url) : url_(std::move(url)) {}
  void complete(std::string error, std::string body, int status = 0) {
    error_ = std::move(error);
    body_ = std::move(body);
    status_ = status;
    done_ = true;
  }

 private:
  std::string url_;
  std::string error_;
  std::string body_;
  int status_ = 0;
  bool done_ = false;
};

class WebTransport {
 public:
  virtual ~WebTransport() = default;
  // Starts a GET of `url`. It never completes inside this call.
  virtual std::shared_ptr<WebRequest> get(const std::string& url) = 0;
  // Starts any request. It never completes inside this call either.
  virtual std::shared_ptr<WebRequest> send(WebCall call) = 0;
  // Main thread, once a frame: completes the requests that have finished.
  virtual void poll() = 0;
};

// The safe form every real request takes.
struct WebLimits {
  long connect_timeout_ms = 5000;
  long total_timeout_ms = 15000;
  // Abort when fewer than low_speed_bytes a second arrive for low_speed_seconds.
  long low_speed_bytes = 1;
  long low_speed_seconds = 10;
  std::size_t max_body_bytes = 64 * 1024;  // a longer body is an error
  std::size_t max_header_bytes = 32 * 1024;  // so is a longer head (every header line, redirects included)
};

// Why a real transport refuses `url` without touching the network, or "":
// every one fetches http and https alone (the scheme in any case).
std::string scheme_refusal(const std::string& url);

// The platform's own transport, with the limits above: on the desktop
// libcurl on one worker thread (certificate and host verification on, no
// redirects to other schemes); in a page the browser's fetch(). Either way
// http and https only: a URL with any other scheme fails (at the next poll)
// without touching the network. Destroying the transport aborts what is
// still running (and on the desktop waits for the worker).
std::unique_ptr<WebTransport> make_web_transport(WebLimits limits = {});

}  // namespace pm
