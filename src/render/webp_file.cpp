#include "render/webp_file.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <fstream>

namespace pm {

struct AnimatedWebp::Encoder {
  WebPAnimEncoder* encoder = nullptr;
  WebPConfig config{};
  ~Encoder() {
    if (encoder) WebPAnimEncoderDelete(encoder);
  }
};

AnimatedWebp::~AnimatedWebp() = default;

std::unique_ptr<AnimatedWebp> AnimatedWebp::start(int width, int height, std::string& error) {
  auto a = std::unique_ptr<AnimatedWebp>(new AnimatedWebp());
  a->encoder_ = std::make_unique<Encoder>();
  a->width_ = width;
  a->height_ = height;
  WebPAnimEncoderOptions options;
  if (width <= 0 || height <= 0 || width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION ||
      !WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&a->encoder_->config)) {
    error = "cannot make a WebP encoder for " + std::to_string(width) + "x" + std::to_string(height);
    return nullptr;
  }
  options.anim_params.loop_count = 0;  // loops for ever
  // Lossy, quick to encode: a play is a few hundred frames.
  a->encoder_->config.quality = 55;
  a->encoder_->config.method = 2;
  a->encoder_->encoder = WebPAnimEncoderNew(width, height, &options);
  if (!a->encoder_->encoder) {
    error = "cannot make a WebP encoder";
    return nullptr;
  }
  return a;
}

bool AnimatedWebp::add(const Picture& frame, int milliseconds, std::string& error) {
  if (frame.width != width_ || frame.height != height_ ||
      frame.rgba.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4) {
    error = "a frame of another size than the picture's";
    return false;
  }
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) {
    error = "cannot start a WebP frame";
    return false;
  }
  picture.width = width_;
  picture.height = height_;
  picture.use_argb = 1;
  bool ok = WebPPictureImportRGBA(&picture, frame.rgba.data(), width_ * 4) &&
            WebPAnimEncoderAdd(encoder_->encoder, &picture, time_ms_, &encoder_->config);
  if (!ok) error = std::string("WebP: ") + WebPAnimEncoderGetError(encoder_->encoder);
  WebPPictureFree(&picture);
  if (!ok) return false;
  time_ms_ += milliseconds;
  ++frames_;
  return true;
}

std::size_t AnimatedWebp::write(const std::filesystem::path& path, std::string& error) {
  if (!WebPAnimEncoderAdd(encoder_->encoder, nullptr, time_ms_, nullptr)) {
    error = std::string("WebP: ") + WebPAnimEncoderGetError(encoder_->encoder);
    return 0;
  }
  WebPData data;
  WebPDataInit(&data);
  if (!WebPAnimEncoderAssemble(encoder_->encoder, &data)) {
    error = std::string("WebP: ") + WebPAnimEncoderGetError(encoder_->encoder);
    return 0;
  }
  const std::size_t size = data.size;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.bytes), static_cast<std::streamsize>(data.size));
  out.close();
  WebPDataClear(&data);
  if (!out) {
    error = "cannot write " + path.string();
    return 0;
  }
  return size;
}

}  // namespace pm
