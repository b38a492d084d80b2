// The page shares no moving pictures: it carries no WebP encoder.
#include "platform/webp_encoder.h"

namespace pm {

namespace {
constexpr const char* kNone = "moving pictures are not written in the browser";
}

struct WebpEncoder::State {};

WebpEncoder::WebpEncoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
WebpEncoder::~WebpEncoder() = default;

std::unique_ptr<WebpEncoder> WebpEncoder::start(int, int, std::string& error) {
  error = kNone;
  return nullptr;
}

bool WebpEncoder::add(const std::uint8_t*, int, std::string& error) {
  error = kNone;
  return false;
}

std::size_t WebpEncoder::write(const std::filesystem::path&, int, std::string& error) {
  error = kNone;
  return 0;
}

}  // namespace pm
