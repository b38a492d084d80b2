/*
 * Draws engine frames into framebuffer objects instead of onto a screen, and copies them into
 * memory on request. Opening builds the invisible window first, as its context must exist before
 * the renderer and the colour target can be made. A frame is laid out, drawn into the colour
 * target, then optionally read back, flipped and made opaque. A second target, with depth, is made
 * when a floor is first requested, at the same size.
 */
#include "render/offscreen.h"

#include <algorithm>

#include "engine/engine.h"
#include "render/gl_functions.h"
#include "render/picture_library.h"
#include "render/render_floor.h"
#include "render/renderer.h"
#include "ui/ui_layout.h"
#include "render/window.h"

namespace pm {

namespace {

// A framebuffer of renderbuffers: colour, and depth when asked for.
struct Target {
  // Zero means not made; OpenGL does not hand out 0 as a generated name.
  GLuint framebuffer = 0, colour = 0, depth = 0;
  Target() = default;
  // The destructor deletes the names, so a copy would delete them twice.
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  ~Target() {
    // Also keeps GL calls out when opening the window failed and there is no context.
    if (!framebuffer) return;
    gl::DeleteFramebuffers(1, &framebuffer);
    gl::DeleteRenderbuffers(1, &colour);
    if (depth) gl::DeleteRenderbuffers(1, &depth);
  }
  // Leaves the new framebuffer bound. After a failure the names stay set, and the destructor frees
  // them.
  bool make(GLsizei width, GLsizei height, bool with_depth, std::string& error) {
    gl::GenFramebuffers(1, &framebuffer);
    gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl::GenRenderbuffers(1, &colour);
    gl::BindRenderbuffer(GL_RENDERBUFFER, colour);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    if (with_depth) {
      gl::GenRenderbuffers(1, &depth);
      gl::BindRenderbuffer(GL_RENDERBUFFER, depth);
      gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
      gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      error = "the offscreen framebuffer is not complete";
      return false;
    }
    return true;
  }
};

}  // namespace

// Members go in reverse order: every GL object before the window's context.
struct OffscreenRenderer::Parts {
  std::unique_ptr<Window> window;
  PictureLibrary pictures;
  std::unique_ptr<Renderer> renderer;
  // The picture's framebuffer: colour only, the renderer keeps its own depth
  // buffer for the scene.
  Target picture;
  // The floor's: colour and depth, as the scene is drawn with. Without a
  // depth buffer the floor's depth test would pass everything and its
  // triangles would land in submission order: a cheaper, wrong picture.
  Target floor;
  GLsizei width = 0, height = 0;
};

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::open(Vec2 pixels, Log& log, std::string& error) {
  constexpr auto max = static_cast<float>(kMaxPicturePixels);
  // Refused before any window or GL object is made.
  if (pixels.x < 1 || pixels.y < 1 || pixels.x > max || pixels.y > max) {
    error = "picture size must be between 1x1 and " + std::to_string(kMaxPicturePixels) + "x" +
            std::to_string(kMaxPicturePixels);
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<OffscreenRenderer> r(new OffscreenRenderer);
  r->pixels_ = pixels;
  r->parts_ = std::make_unique<Parts>();
  Parts& p = *r->parts_;
  WindowSetup setup;
  setup.offscreen = true;
  // The window's own size does not limit the picture, which is drawn into a framebuffer of its own
  // size.
  setup.size = {64, 64};
  p.window = Window::open(setup, error);
  if (!p.window) return nullptr;
  p.renderer = Renderer::create(log, p.pictures, error);
  if (!p.renderer) return nullptr;
  p.width = static_cast<GLsizei>(pixels.x);
  p.height = static_cast<GLsizei>(pixels.y);
  if (!p.picture.make(p.width, p.height, false, error)) return nullptr;
  return r;
}

// Defaulted here because std::unique_ptr needs the complete Parts to delete it.
OffscreenRenderer::~OffscreenRenderer() = default;

const std::string& OffscreenRenderer::description() const { return parts_->window->description(); }

PictureLibrary& OffscreenRenderer::pictures() { return parts_->pictures; }

void OffscreenRenderer::finish() { gl::Finish(); }

long OffscreenRenderer::scene_pixels_drawn() const { return parts_->renderer->scene_pixels_drawn(); }

std::unique_ptr<RenderFloor> OffscreenRenderer::make_floor(Engine& engine, std::string& error) {
  Parts& p = *parts_;
  if (!p.floor.framebuffer && !p.floor.make(p.width, p.height, true, error)) return nullptr;
  return RenderFloor::build(engine, pixels_, error);
}

// With `depth`, make_floor must have succeeded before: until then the floor target's name is 0,
// which binds the window's own framebuffer.
void OffscreenRenderer::render_floor(RenderFloor& floor, bool depth) {
  gl::BindFramebuffer(GL_FRAMEBUFFER, (depth ? parts_->floor : parts_->picture).framebuffer);
  floor.draw();
}

Picture OffscreenRenderer::render(Engine& engine, bool read_back) {
  Parts& p = *parts_;
  // Bound for each frame, since the floor calls may have left another framebuffer bound.
  gl::BindFramebuffer(GL_FRAMEBUFFER, p.picture.framebuffer);
  // The engine's screen, safe area and banner decide the canvas when this is its screen.
  const Vec2 screen = engine.screen_size();
  const CanvasView view = screen.x == pixels_.x && screen.y == pixels_.y ? canvas_view(engine)
                                                                         : CanvasView::for_window(pixels_);
  p.renderer->draw(engine, layout_ui(engine, view.size), view, pixels_, {});
  Picture out;
  // Without read-back the picture returned is empty; the frame stays in the framebuffer.
  if (!read_back) return out;
  out.width = static_cast<int>(pixels_.x);
  out.height = static_cast<int>(pixels_.y);
  const std::size_t row = static_cast<std::size_t>(out.width) * 4;
  std::vector<std::uint8_t> flipped(row * static_cast<std::size_t>(out.height));
  // Rows must arrive unpadded. Under an alignment of 8, a 3-pixel row of 12 bytes would take 16
  // and overrun the buffer.
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  out.rgba.resize(flipped.size());
  // OpenGL reads bottom row first.
  for (int y = 0; y < out.height; ++y)
    std::copy_n(flipped.data() + static_cast<std::size_t>(out.height - 1 - y) * row, row,
                out.rgba.data() + static_cast<std::size_t>(y) * row);
  // Alpha is every fourth byte, starting at index 3.
  for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return out;
}

}  // namespace pm
