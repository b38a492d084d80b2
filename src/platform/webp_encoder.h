// An animated WebP file, assembled from frames of straight RGBA8 pixels
// (lossy, looping). The desktop encodes with libwebp; a page carries no
// encoder, and start() says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace pm {

class WebpEncoder {
 public:
  // nullptr with `error` when no encoder can be made for frames of this size.
  static std::unique_ptr<WebpEncoder> start(int width, int height, std::string& error);
  ~WebpEncoder();
  WebpEncoder(const WebpEncoder&) = delete;
  WebpEncoder& operator=(const WebpEncoder&) = delete;

  // Adds a frame of width * height * 4 bytes, shown from `time_ms` on.
  bool add(const std::uint8_t* rgba, int time_ms, std::string& error);
  // Ends the last frame at `end_ms` and writes the file; the bytes written, or 0 with `error`.
  std::size_t write(const std::filesystem::path& path, int end_ms, std::string& error);

  struct State;

 private:
  explicit WebpEncoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace pm
