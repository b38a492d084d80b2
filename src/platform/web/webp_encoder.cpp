// The page shares no moving pictures: it carries no WebP encoder.
#include "platform/webp_encoder.h"

namespace pm {

namespace {
const Refusal kNone{"moving pictures are not written in the browser"};
}

struct WebpEncoder::State {};

WebpEncoder::WebpEncoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
WebpEncoder::~WebpEncoder() = default;

Result<std::unique_ptr<WebpEncoder>> WebpEncoder::start(int, int) { return kNone; }
Result<> WebpEncoder::add(const std::uint8_t*, int) { return kNone; }
Result<std::size_t> WebpEncoder::write(const std::filesystem::path&, int) { return kNone; }

}  // namespace pm
