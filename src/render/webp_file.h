// Writing pictures as an animated WebP file: a play shared as a short moving
// picture. Frames are added one by one with how long each shows; the file is
// assembled and written at the end (lossy, looping).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "render/picture.h"

namespace pm {

class AnimatedWebp {
 public:
  // nullptr with `error` when no encoder can be made for frames of this size.
  static std::unique_ptr<AnimatedWebp> start(int width, int height, std::string& error);
  ~AnimatedWebp();
  AnimatedWebp(const AnimatedWebp&) = delete;
  AnimatedWebp& operator=(const AnimatedWebp&) = delete;

  // Adds `frame` (the size given to start), shown for `milliseconds`.
  bool add(const Picture& frame, int milliseconds, std::string& error);
  // Assembles the frames so far and writes them to `path`; the bytes written, or 0 with `error`.
  std::size_t write(const std::filesystem::path& path, std::string& error);
  int frames() const { return frames_; }

  struct Encoder;

 private:
  AnimatedWebp() = default;
  std::unique_ptr<Encoder> encoder_;
  int width_ = 0, height_ = 0, frames_ = 0, time_ms_ = 0;
};

}  // namespace pm
