// The loopback HTTP server on cpp-httplib: a pool of workers serves open
// connections side by side, so a client that connects and says nothing holds
// up only its own worker until the read timeout drops it. Every connection
// closes after its reply. Only GET is served; the rest is refused with 405,
// and a target that is not a path with 400.
#include "device/http_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>

#include "engine/date_time.h"

namespace pm {

namespace {

constexpr std::size_t kWorkers = 32;            // connections served at once
constexpr std::size_t kMaxBodyBytes = 16 * 1024;  // a GET needs none; a refused POST reads at most this
constexpr std::time_t kReadTimeoutSeconds = 2;   // a silent client is dropped after this
constexpr std::time_t kWriteTimeoutSeconds = 5;

bool is_path(const std::string& target) {
  if (!target.starts_with('/')) return false;
  for (char c : target)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
  return true;
}

void reply_with(httplib::Response& res, const HttpReply& reply) {
  res.status = reply.status;
  res.set_content(reply.body, reply.content_type.c_str());
}

}  // namespace

struct HttpServer::State {
  std::string address;
  int port = 0;
  httplib::Server server;
  std::thread thread;
};

HttpServer::HttpServer(const std::string& address, int port, Handler handler) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.address = address;
  const std::string where = address + ":" + std::to_string(port);
  auto fail = [&](const std::string& why) { throw std::runtime_error("cannot listen on " + where + ": " + why); };
  if (port < 0 || port > 65535) fail("not a port number");

  httplib::Server& server = s.server;
  server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  server.set_keep_alive_max_count(1);
  server.set_read_timeout(kReadTimeoutSeconds, 0);
  server.set_write_timeout(kWriteTimeoutSeconds, 0);
  server.set_payload_max_length(kMaxBodyBytes);
  // The library's default would share the port with a second server (SO_REUSEPORT);
  // a port in use must be refused instead.
  server.set_socket_options([](int fd) {
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server.Get(".*", [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
    if (!is_path(req.target)) return reply_with(res, {400, "Bad Request\n"});
    reply_with(res, handler(req.target));
  });
  const auto refuse = [](const httplib::Request&, httplib::Response& res) {
    reply_with(res, {405, "Method Not Allowed\n"});
    res.set_header("Allow", "GET");
  };
  server.Post(".*", refuse).Put(".*", refuse).Patch(".*", refuse).Delete(".*", refuse).Options(".*", refuse);
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr failure) {
    std::string what = "unknown error";
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    reply_with(res, {500, "the handler failed: " + what + "\n"});
  });

  errno = 0;
  const bool bound = port == 0 ? (s.port = server.bind_to_any_port(address)) > 0 : server.bind_to_port(address, port);
  if (!bound) fail(errno != 0 ? std::strerror(errno) : "not an address of this machine");
  if (port != 0) s.port = port;
  s.thread = std::thread([&server] { server.listen_after_bind(); });
  // stop() only reaches a server that has started listening.
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
  state_->server.stop();
  state_->thread.join();
}

HttpReply date_endpoint(const std::string& path) {
  const std::string route = path.substr(0, path.find('?'));
  if (route != "/test.php") return {404, "not found\n"};
  return {200, local_now().text()};
}

}  // namespace pm
