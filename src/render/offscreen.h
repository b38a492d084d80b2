// Rendering engine frames into pictures with no display: for screenshots,
// render tests and benchmarks. It opens its own invisible context.
#pragma once

#include <memory>
#include <string>

#include "engine/math.h"
#include "render/picture.h"

namespace pm {

class Engine;
class Log;
class PictureLibrary;
class RenderFloor;

// The widest and tallest picture drawn offscreen, in pixels.
inline constexpr int kMaxPicturePixels = 8192;

class OffscreenRenderer {
 public:
  // nullptr with `error` when no offscreen OpenGL context can be made.
  static std::unique_ptr<OffscreenRenderer> open(Vec2 pixels, Log& log, std::string& error);
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  // Draws the engine's current state, and reads it back when `read_back`
  // (rows top to bottom, fully opaque, as a screenshot is).
  Picture render(Engine& engine, bool read_back = true);
  // The render benchmark's floor for the engine's scene as it stands (see
  // render_floor.h), and one frame of it drawn into a framebuffer of the
  // picture's size with colour and depth, as the scene is drawn into.
  // `depth` false draws it into a colour-only framebuffer instead, where its
  // depth test passes everything: the yardstick as it was first measured.
  std::unique_ptr<RenderFloor> make_floor(Engine& engine, std::string& error);
  void render_floor(RenderFloor& floor, bool depth = true);
  // The pictures it draws with; whoever opens it registers their recipes.
  PictureLibrary& pictures();
  // How many pixels of the last render's scene were drawn again.
  long scene_pixels_drawn() const;
  // Waits until every frame drawn so far is complete.
  void finish();
  Vec2 pixels() const { return pixels_; }
  const std::string& description() const;

  struct Parts;

 private:
  OffscreenRenderer() = default;
  std::unique_ptr<Parts> parts_;
  Vec2 pixels_;
};

}  // namespace pm
