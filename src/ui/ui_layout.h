// Where UI elements sit on the screen. The UI is laid out on a canvas of
// reference size 720 x 1280 units that scales with the screen so that the
// reference canvas always fits: inside the safe area, and, less the banner's
// strip on a reference screen (100 units), inside the part of the safe area
// above the banner. A screen of the reference shape shows exactly the
// reference canvas; a taller phone gets a taller canvas, a tablet or a
// desktop window a wider one, and anchored groups spread over the extra room.
// A Rect whose parent has no Rect is laid out in the whole canvas and then,
// unless it is a backdrop, cut back to the part clear of the banner's strip
// while a banner is loading or shown. Canvas units have their origin at the
// bottom left, y up.
#pragma once

#include <limits>
#include <optional>
#include <vector>

#include "engine/math.h"

namespace pm {

class Engine;
struct AdSize;
class GameObject;
struct Rect;
struct ScreenRect;

inline constexpr Vec2 kReferenceCanvas{720, 1280};
// The banner's strip on a screen of the reference width, in canvas units.
inline constexpr float kReferenceBannerStrip = 100;

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  bool contains(Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
  // The part of this box inside `other`; empty boxes keep x1 >= x0, y1 >= y0.
  Box intersect(const Box& other) const;
  static constexpr float kFar = std::numeric_limits<float>::max() / 4;
  static constexpr Box everywhere() { return {-kFar, -kFar, kFar, kFar}; }
};

// The canvas that a window of `pixels` shows, and pixels per canvas unit.
struct CanvasView {
  Vec2 size = kReferenceCanvas;
  float scale = 1;
  // A screen of `pixels`, all of it safe, the banner not counted.
  static CanvasView for_window(Vec2 pixels);
  // A screen of `pixels` whose safe area is `safe` and whose banner, when
  // there is one, is `banner_strip` pixels high along the bottom.
  static CanvasView fit(Vec2 pixels, ScreenRect safe, float banner_strip);
  // A window pixel (origin top left, y down) as a canvas point.
  Vec2 to_canvas(Vec2 pixel) const { return {pixel.x / scale, size.y - pixel.y / scale}; }
};

struct UiElement {
  GameObject* object;
  const Rect* rect;
  Box box;
  // Drawn and pressed only inside this box (its clipping ancestors').
  Box clip = Box::everywhere();
  // Its own scale times its parents': texts are drawn that much larger.
  float scale = 1;
  // The part of the box that can be seen and pressed.
  Box visible() const { return box.intersect(clip); }
};

// The size of the banner the game asks for on the engine's screen: as wide as
// the screen, as high as the network's banner for the screen's orientation,
// so a wide window gives the strip a sane share of its height.
AdSize banner_size(const Engine& engine);

// The canvas of the engine's screen, safe area and banner size.
CanvasView canvas_view(const Engine& engine);

// The banner's strip on a canvas of `canvas` units, while a banner is
// loading or shown; nullopt otherwise.
std::optional<Box> banner_strip(const Engine& engine, Vec2 canvas);

// The box of a Rect whose parent's box is `parent`.
Box place_rect(const Rect& rect, const Vec3& local_position, const Vec3& local_scale, const Box& parent);

// Where the parts of a shown ad's overlay lie on a canvas of `canvas` units
// (origin bottom left): the renderer draws them there and the input hits them
// there.
struct AdOverlayLayout {
  Box close;   // the close control, top right
  Box label;   // "広告", top left
  Box card;    // the sample ad in the middle
  Box status;  // the countdown or "まもなく閉じられます" line under the card
};
AdOverlayLayout ad_overlay_layout(Vec2 canvas);

// Every shown object with a Rect, in drawing order: hierarchy order, a parent
// before its children, top-level objects and siblings in creation order.
std::vector<UiElement> layout_ui(const Engine& engine, Vec2 canvas);

// The box `object`'s Rect is laid out in on the engine's canvas, as
// layout_ui() would give it (its parents' anchors and scales, the banner's
// strip), whether or not it is shown; nullopt when it has no Rect.
std::optional<Box> laid_out_box(const Engine& engine, const GameObject& object);

// Where the pivot of `object`'s Rect lies relative to the pivot of its parent
// rectangle (the nearest ancestor with a Rect, or the whole canvas, centred),
// in canvas units on the engine's canvas, before any scale: the local position
// that anchoring gives it, so elements anchored to opposite edges lie further
// apart on a wider canvas. nullopt when the object has no Rect.
std::optional<Vec2> laid_out_local_position(const Engine& engine, const GameObject& object);

}  // namespace pm
