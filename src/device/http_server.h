// A small HTTP/1.1 server for loopback use: the date endpoint that
// `purumochi date-server` runs, and the endpoints that tests start for the web
// transport. It answers GET requests on its own thread, serving every open
// connection at once, and closes each connection after the reply.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace pm {

struct HttpReply {
  int status = 200;
  std::string body;
  std::string content_type = "text/plain; charset=utf-8";
};

class HttpServer {
 public:
  // Called on the server thread with the request path (query included); it
  // must be safe to call from there.
  using Handler = std::function<HttpReply(const std::string& path)>;

  // Listens on `address`:`port` (port 0 picks a free one). Throws
  // std::runtime_error naming the address when it cannot listen.
  HttpServer(const std::string& address, int port, Handler handler);
  ~HttpServer();  // stops and joins
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int port() const;
  std::string url(const std::string& path) const;  // "http://ADDRESS:PORT" + path
  void stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The date endpoint's reply: GET /test.php gives local_now() as
// "YYYY-MM-DD HH:MM:SS"; any other path is 404.
HttpReply date_endpoint(const std::string& path);

}  // namespace pm
