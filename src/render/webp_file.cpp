/*
 * Passes pictures of one fixed size to a WebP encoder and keeps the running time that places them
 * on the animation's timeline. A frame that is refused, by the size check or by the encoder,
 * changes neither the time nor the frame count.
 */
#include "render/webp_file.h"

#include "platform/webp_encoder.h"

namespace pm {

struct AnimatedWebp::Encoder {
  std::unique_ptr<WebpEncoder> encoder;
};

AnimatedWebp::~AnimatedWebp() = default;

std::unique_ptr<AnimatedWebp> AnimatedWebp::start(int width, int height, std::string& error) {
  auto encoder = WebpEncoder::start(width, height);
  if (!encoder) {
    error = encoder.reason();
    return nullptr;
  }
  auto a = std::unique_ptr<AnimatedWebp>(new AnimatedWebp());
  a->encoder_ = std::make_unique<Encoder>(Encoder{std::move(*encoder)});
  a->width_ = width;
  a->height_ = height;
  return a;
}

bool AnimatedWebp::add(const Picture& frame, int milliseconds, std::string& error) {
  if (frame.width != width_ || frame.height != height_ ||
      frame.rgba.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4) {
    error = "a frame of another size than the picture's";
    return false;
  }
  // The encoder takes start times, not durations: frames of 40 and 60 ms go in at 0 and 40, and
  // write() passes 100 as the end.
  if (auto added = encoder_->encoder->add(frame.rgba.data(), time_ms_); !added) {
    error = added.reason();
    return false;
  }
  time_ms_ += milliseconds;
  ++frames_;
  return true;
}

std::size_t AnimatedWebp::write(const std::filesystem::path& path, std::string& error) {
  auto written = encoder_->encoder->write(path, time_ms_);
  if (!written) error = written.reason();
  return written ? *written : 0;
}

}  // namespace pm
