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

struct OffscreenRenderer::Parts {
  std::unique_ptr<Window> window;
  PictureLibrary pictures;
  std::unique_ptr<Renderer> renderer;
  GLuint framebuffer = 0, colour = 0;
  // The floor's own framebuffer: colour and depth, as the scene is drawn with.
  GLuint floor_framebuffer = 0, floor_colour = 0, floor_depth = 0;
  GLsizei width = 0, height = 0;
  ~Parts() {
    if (framebuffer) {
      gl::DeleteFramebuffers(1, &framebuffer);
      gl::DeleteRenderbuffers(1, &colour);
    }
    if (floor_framebuffer) {
      gl::DeleteFramebuffers(1, &floor_framebuffer);
      gl::DeleteRenderbuffers(1, &floor_colour);
      gl::DeleteRenderbuffers(1, &floor_depth);
    }
    renderer.reset();  // GL objects go before their context
  }
  // The picture's framebuffer: colour only, the renderer keeps its own depth
  // buffer for the scene.
  bool make_framebuffer(std::string& error) {
    gl::GenFramebuffers(1, &framebuffer);
    gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl::GenRenderbuffers(1, &colour);
    gl::BindRenderbuffer(GL_RENDERBUFFER, colour);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      error = "the offscreen framebuffer is not complete";
      return false;
    }
    return true;
  }
};

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::open(Vec2 pixels, Log& log, std::string& error) {
  constexpr auto max = static_cast<float>(kMaxPicturePixels);
  if (pixels.x < 1 || pixels.y < 1 || pixels.x > max || pixels.y > max) {
    error = "picture size must be between 1x1 and " + std::to_string(kMaxPicturePixels) + "x" +
            std::to_string(kMaxPicturePixels);
    return nullptr;
  }
  std::unique_ptr<OffscreenRenderer> r(new OffscreenRenderer);
  r->pixels_ = pixels;
  r->parts_ = std::make_unique<Parts>();
  Parts& p = *r->parts_;
  WindowSetup setup;
  setup.offscreen = true;
  setup.size = {64, 64};
  p.window = Window::open(setup, error);
  if (!p.window) return nullptr;
  p.renderer = Renderer::create(log, p.pictures, error);
  if (!p.renderer) return nullptr;
  p.width = static_cast<GLsizei>(pixels.x);
  p.height = static_cast<GLsizei>(pixels.y);
  if (!p.make_framebuffer(error)) return nullptr;
  return r;
}

OffscreenRenderer::~OffscreenRenderer() = default;

const std::string& OffscreenRenderer::description() const { return parts_->window->description(); }

PictureLibrary& OffscreenRenderer::pictures() { return parts_->pictures; }

void OffscreenRenderer::finish() { gl::Finish(); }

long OffscreenRenderer::scene_pixels_drawn() const { return parts_->renderer->scene_pixels_drawn(); }

std::unique_ptr<RenderFloor> OffscreenRenderer::make_floor(Engine& engine, std::string& error) {
  Parts& p = *parts_;
  if (!p.floor_framebuffer) {
    // Without a depth buffer the floor's depth test would pass everything and
    // its triangles would land in submission order: a cheaper, wrong picture.
    gl::GenFramebuffers(1, &p.floor_framebuffer);
    gl::BindFramebuffer(GL_FRAMEBUFFER, p.floor_framebuffer);
    gl::GenRenderbuffers(1, &p.floor_colour);
    gl::BindRenderbuffer(GL_RENDERBUFFER, p.floor_colour);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, p.width, p.height);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, p.floor_colour);
    gl::GenRenderbuffers(1, &p.floor_depth);
    gl::BindRenderbuffer(GL_RENDERBUFFER, p.floor_depth);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, p.width, p.height);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, p.floor_depth);
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      error = "the floor's framebuffer is not complete";
      return nullptr;
    }
  }
  return RenderFloor::build(engine, pixels_, error);
}

void OffscreenRenderer::render_floor(RenderFloor& floor, bool depth) {
  gl::BindFramebuffer(GL_FRAMEBUFFER, depth ? parts_->floor_framebuffer : parts_->framebuffer);
  floor.draw();
}

Picture OffscreenRenderer::render(Engine& engine, bool read_back) {
  Parts& p = *parts_;
  gl::BindFramebuffer(GL_FRAMEBUFFER, p.framebuffer);
  // The engine's screen, safe area and banner decide the canvas when this is its screen.
  const Vec2 screen = engine.screen_size();
  const CanvasView view = screen.x == pixels_.x && screen.y == pixels_.y ? canvas_view(engine)
                                                                         : CanvasView::for_window(pixels_);
  p.renderer->draw(engine, layout_ui(engine, view.size), view, pixels_, {});
  Picture out;
  if (!read_back) return out;
  out.width = static_cast<int>(pixels_.x);
  out.height = static_cast<int>(pixels_.y);
  const std::size_t row = static_cast<std::size_t>(out.width) * 4;
  std::vector<std::uint8_t> flipped(row * static_cast<std::size_t>(out.height));
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  out.rgba.resize(flipped.size());
  // OpenGL reads bottom row first.
  for (int y = 0; y < out.height; ++y)
    std::copy_n(flipped.data() + static_cast<std::size_t>(out.height - 1 - y) * row, row,
                out.rgba.data() + static_cast<std::size_t>(y) * row);
  for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return out;
}

}  // namespace pm
