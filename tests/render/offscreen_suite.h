// What the offscreen render tests share: one renderer for a whole suite (made
// once, as opening GL is slow), at half the reference canvas so the UI scale
// is 0.5, with the game's pictures, and reading a pixel back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "content/register.h"
#include "engine/log.h"
#include "render/offscreen.h"

namespace pm::test {

inline constexpr Vec2 kPixels{360, 640};

struct Rgb {
  int r, g, b;
};

inline Rgb at(const Picture& p, int x, int y) {
  const auto* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
  return {px[0], px[1], px[2]};
}

// SUITE is the test class itself, so each suite has a renderer and log of its own.
template <class Suite>
class OffscreenSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    renderer_ = OffscreenRenderer::open(kPixels, log_, error).release();
    if (!renderer_) FAIL() << "no offscreen rendering: " << error;
    content::add_pictures(renderer_->pictures());
  }
  static void TearDownTestSuite() {
    delete renderer_;
    renderer_ = nullptr;
  }

  static inline Log log_;
  static inline OffscreenRenderer* renderer_ = nullptr;
};

}  // namespace pm::test
