// Where UI elements sit on the screen. The UI is laid out on a canvas of
// reference size 720 x 1280 units that scales with the window the way a
// canvas scaler matching width and height half-and-half does: a portrait
// window of the reference shape shows exactly the reference canvas, and other
// shapes widen or heighten it. A Rect whose parent has no Rect is laid out in
// the whole canvas. Canvas units have their origin at the bottom left, y up.
#pragma once

#include <optional>
#include <vector>

#include "engine/math.h"

namespace pm {

class Engine;
class GameObject;
struct Rect;

inline constexpr Vec2 kReferenceCanvas{720, 1280};

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  bool contains(Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

// The canvas that a window of `pixels` shows, and pixels per canvas unit.
struct CanvasView {
  Vec2 size = kReferenceCanvas;
  float scale = 1;
  static CanvasView for_window(Vec2 pixels);
  // A window pixel (origin top left, y down) as a canvas point.
  Vec2 to_canvas(Vec2 pixel) const { return {pixel.x / scale, size.y - pixel.y / scale}; }
};

struct UiElement {
  GameObject* object;
  const Rect* rect;
  Box box;
};

// The box of a Rect whose parent's box is `parent`.
Box place_rect(const Rect& rect, const Vec3& local_position, const Vec3& local_scale, const Box& parent);

// Every shown object with a Rect, in drawing order: hierarchy order, a parent
// before its children, top-level objects and siblings in creation order.
std::vector<UiElement> layout_ui(const Engine& engine, Vec2 canvas);

// Where the pivot of `object`'s Rect lies relative to the pivot of its parent
// rectangle (the nearest ancestor with a Rect, or the whole canvas, centred),
// in canvas units on the engine's canvas, before any scale: the local position
// that anchoring gives it, so elements anchored to opposite edges lie further
// apart on a wider canvas. nullopt when the object has no Rect.
std::optional<Vec2> laid_out_local_position(const Engine& engine, const GameObject& object);

}  // namespace pm
