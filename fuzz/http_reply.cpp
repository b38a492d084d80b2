// Replies from a web server, through the real libcurl transport: any bytes a
// server answers with end the request with a body or an error, within the
// limits, and a body is then read as the date endpoint's reply.
#include <chrono>
#include <thread>

#include "platform/scripted_web.h"
#include "engine/date_time.h"
#include "fuzz_support.h"
#include "loopback.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pm;
  static fuzz::CannedServer server;
  static const WebLimits limits = [] {
    WebLimits l;
    l.max_body_bytes = 4096;  // small, so the fuzzer reaches the limit
    l.total_timeout_ms = 5000;
    return l;
  }();
  static std::unique_ptr<WebTransport> web = make_web_transport(limits);
  server.set_reply(std::string(fuzz::as_text(data, size)));
  auto request = web->get("http://127.0.0.1:" + std::to_string(server.port()) + "/test.php");
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!request->done()) {
    if (std::chrono::steady_clock::now() > give_up) fuzz::fail("the request outlived its own time limit");
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    web->poll();
  }
  if (request->error().empty()) {
    if (request->body().size() > limits.max_body_bytes) fuzz::fail("a body over the limit was taken");
    (void)parse_date_time(request->body());
  }
  return 0;
}
