#include "app/date_server.h"

#include <chrono>
#include <csignal>
#include <exception>
#include <thread>

#include "device/http_server.h"

namespace pm::app {

namespace {

volatile std::sig_atomic_t g_signalled = 0;

extern "C" void on_signal(int) { g_signalled = 1; }

// Installs the handlers for its lifetime and puts the old ones back.
struct SignalScope {
  using Handler = void (*)(int);
  Handler old_int, old_term;
  SignalScope() {
    g_signalled = 0;
    old_int = std::signal(SIGINT, on_signal);
    old_term = std::signal(SIGTERM, on_signal);
  }
  ~SignalScope() {
    std::signal(SIGINT, old_int);
    std::signal(SIGTERM, old_term);
  }
};

}  // namespace

int run_date_server(int port, std::ostream& out, std::ostream& err) {
  SignalScope signals;
  try {
    HttpServer server("127.0.0.1", port, date_endpoint);
    out << "date endpoint: " << server.url("/test.php") << std::endl;
    // The server answers on its own thread; this one only waits for the signal.
    while (!g_signalled) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } catch (const std::exception& e) {
    err << "purumochi date-server: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace pm::app
