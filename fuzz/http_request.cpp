// The loopback HTTP server (the date endpoint): any bytes a client sends get
// a well-formed reply or a plain close, never a crash or a stall.
#include <charconv>

#include "device/http_server.h"
#include "fuzz_support.h"
#include "loopback.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pm;
  static HttpServer server("127.0.0.1", 0, date_endpoint);
  const std::string reply = fuzz::exchange(server.port(), fuzz::as_text(data, size));
  if (reply.empty()) return 0;  // the request never ended: closed without a word
  const std::size_t head_end = reply.find("\r\n\r\n");
  if (!reply.starts_with("HTTP/1.1 ") || head_end == std::string::npos) fuzz::fail("a malformed reply: " + reply);
  const std::string length_field = "\r\nContent-Length: ";
  const std::size_t at = reply.find(length_field);
  if (at == std::string::npos || at > head_end) fuzz::fail("a reply without its length: " + reply);
  std::size_t length = 0;
  const char* from = reply.data() + at + length_field.size();
  std::from_chars(from, reply.data() + head_end, length);
  if (length != reply.size() - head_end - 4) fuzz::fail("a reply whose length is wrong: " + reply);
  return 0;
}
