// An animated WebP file, assembled from frames of straight RGBA8 pixels
// (lossy, looping). The desktop encodes with libwebp; a page carries no
// encoder, and start() says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "base/result.h"

namespace pm {

class WebpEncoder {
 public:
  // Refused when no encoder can be made for frames of this size.
  static Result<std::unique_ptr<WebpEncoder>> start(int width, int height);
  ~WebpEncoder();
  WebpEncoder(const WebpEncoder&) = delete;
  WebpEncoder& operator=(const WebpEncoder&) = delete;

  // Adds a frame of width * height * 4 bytes, shown from `time_ms` on.
  Result<> add(const std::uint8_t* rgba, int time_ms);
  // Ends the last frame at `end_ms` and writes the file; the bytes written.
  Result<std::size_t> write(const std::filesystem::path& path, int end_ms);

  struct State;

 private:
  explicit WebpEncoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace pm
