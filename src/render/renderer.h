// Draws what the engine holds: the 3D scene through the first shown camera,
// then the UI on top in hierarchy order. It needs a current OpenGL 3.3 core
// context (its shaders are also valid OpenGL ES 3.0) and owns every GL object
// it makes; pictures and texts become textures on first use and are dropped
// when no frame has drawn them for a while.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "ui/ui_layout.h"

namespace pm {

class Engine;
class GameObject;
class Log;
class PictureLibrary;

// What the input side adds to the look of the UI.
struct UiOverlay {
  const GameObject* focused = nullptr;  // keyboard focus: drawn with a ring
  const GameObject* editing = nullptr;  // the text input being typed into
  std::string composition;              // IME text not yet committed
  bool caret_visible = true;
};

class Renderer {
 public:
  // nullptr with `error` set when the context lacks what the renderer needs.
  static std::unique_ptr<Renderer> create(Log& log, PictureLibrary& pictures, std::string& error);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // One frame into the bound framebuffer, `pixels` wide and high.
  void draw(Engine& engine, const std::vector<UiElement>& ui, const CanvasView& view, Vec2 pixels,
            const UiOverlay& overlay);
  // How many pixels of the last frame's scene were drawn again (the rest
  // was kept from the frame before): for tests and figures.
  long scene_pixels_drawn() const;

  struct Impl;

 private:
  explicit Renderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace pm
