/*
 * Encodes RGBA frames into one looping, lossy WebP animation held in memory. start() checks the
 * size and sets up libwebp's encoder, add() feeds it timestamped frames, and write() closes the
 * timeline, assembles the animation and only then opens the output file. The State made by start()
 * carries the size, settings and encoder through all three.
 */
#include "platform/webp_encoder.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <fstream>

namespace pm {

struct WebpEncoder::State {
  WebPAnimEncoder* encoder = nullptr;
  WebPConfig config{};
  int width = 0, height = 0;
  ~State() {
    if (encoder) WebPAnimEncoderDelete(encoder);
  }
};

WebpEncoder::WebpEncoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
WebpEncoder::~WebpEncoder() = default;

Result<std::unique_ptr<WebpEncoder>> WebpEncoder::start(int width, int height) {
  auto state = std::make_unique<State>();
  state->width = width;
  state->height = height;
  WebPAnimEncoderOptions options;
  if (width <= 0 || height <= 0 || width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION ||
      !WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&state->config))
    return Refusal{"cannot make a WebP encoder for " + std::to_string(width) + "x" + std::to_string(height)};
  options.anim_params.loop_count = 0;  // loops for ever
  // Lossy, quick to encode: a play is a few hundred frames.
  state->config.quality = 55;
  state->config.method = 2;
  state->encoder = WebPAnimEncoderNew(width, height, &options);
  if (!state->encoder) return Refusal{"cannot make a WebP encoder"};
  return std::unique_ptr<WebpEncoder>(new WebpEncoder(std::move(state)));
}

Result<> WebpEncoder::add(const std::uint8_t* rgba, int time_ms) {
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) return Refusal{"cannot start a WebP frame"};
  picture.width = state_->width;
  picture.height = state_->height;
  picture.use_argb = 1;
  // Rows are tightly packed at four bytes a pixel: at width 640 each row is 2560 bytes, with no
  // padding.
  const bool ok = WebPPictureImportRGBA(&picture, rgba, state_->width * 4) &&
                  WebPAnimEncoderAdd(state_->encoder, &picture, time_ms, &state_->config);
  // Runs on both outcomes, because the import allocates pixels that the picture owns.
  WebPPictureFree(&picture);
  if (!ok) return Refusal{std::string("WebP: ") + WebPAnimEncoderGetError(state_->encoder)};
  return {};
}

Result<std::size_t> WebpEncoder::write(const std::filesystem::path& path, int end_ms) {
  // A null frame ends the timeline: if the last frame came at 960 and end_ms is 1000, it shows for
  // 40 ms.
  if (!WebPAnimEncoderAdd(state_->encoder, nullptr, end_ms, nullptr))
    return Refusal{std::string("WebP: ") + WebPAnimEncoderGetError(state_->encoder)};
  WebPData data;
  WebPDataInit(&data);
  if (!WebPAnimEncoderAssemble(state_->encoder, &data))
    return Refusal{std::string("WebP: ") + WebPAnimEncoderGetError(state_->encoder)};
  // Taken now because WebPDataClear zeroes the struct.
  const std::size_t size = data.size;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.bytes), static_cast<std::streamsize>(data.size));
  out.close();
  WebPDataClear(&data);
  // Tested after close(), so a failed open, write or final flush is caught.
  if (!out) return Refusal{"cannot write " + path.string()};
  return size;
}

}  // namespace pm
