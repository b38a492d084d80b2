// The page shares no moving pictures: it carries no WebP encoder.
#include "render/webp_file.h"

namespace pm {

struct AnimatedWebp::Encoder {};

AnimatedWebp::~AnimatedWebp() = default;

std::unique_ptr<AnimatedWebp> AnimatedWebp::start(int, int, std::string& error) {
  error = "moving pictures are not written in the browser";
  return nullptr;
}

bool AnimatedWebp::add(const Picture&, int, std::string& error) {
  error = "moving pictures are not written in the browser";
  return false;
}

std::size_t AnimatedWebp::write(const std::filesystem::path&, std::string& error) {
  error = "moving pictures are not written in the browser";
  return 0;
}

}  // namespace pm
