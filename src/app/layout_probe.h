// What a player sees of the UI, measured the way the renderer draws it: the
// boxes of elements in screen pixels, the controls a pointer could press, and
// the faults a screen must not have (a control outside the safe area or under
// the banner, two controls on top of each other, a label sticking out of its
// control, a text cut off). The scenario driver's `rect`, `controls` and
// `layout` expressions read it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/text_raster.h"
#include "ui/ui_layout.h"

namespace pm {
class Engine;
}  // namespace pm

namespace pm::app {

class LayoutProbe {
 public:
  explicit LayoutProbe(Engine& engine);

  // Pixels per canvas unit on the engine's screen.
  float scale() const;
  // A canvas box as "x,y,w,h" in whole screen pixels from the bottom left.
  std::string pixels(const Box& box) const;

  // The elements as laid out now, in drawing order.
  std::vector<UiElement> elements() const;
  // The box of `object`'s rectangle as drawn (cut by any clipping parent);
  // nullptr-free: false when it has no Rect or is not shown.
  bool box_of(const GameObject& object, Box& out) const;
  // Every shown control a pointer could press, topmost first.
  std::vector<UiElement> controls() const;
  // Where the glyphs of `text`, laid out in `box`, are drawn.
  Box text_box(const Text& text, const Box& box, float element_scale = 1);
  // Each fault of the screen as it is now, topmost control first.
  std::vector<std::string> faults();

  // Where the meshes of `roots` and everything under them are drawn through
  // the scene's camera, cut to the screen, in screen pixels from the bottom
  // left; nullopt when there is no camera or none of them shows on screen.
  std::optional<Box> scene_box(const std::vector<const GameObject*>& roots) const;
  // The same for a box in the world, `size` across, around `centre`.
  std::optional<Box> world_box(const Vec3& centre, const Vec3& size) const;
  // The prize bodies (tagged with a rank or as a blank) in the scene.
  std::vector<const GameObject*> prizes() const;
  // A chute's mouth: the column from the floor up to its lid `lid`, over the
  // lid's whole footprint (the lid itself may be hidden).
  std::optional<Box> chute_mouth(const GameObject& lid) const;
  // The share (0..1) of a box in screen pixels that lies under shown UI: a
  // drawn element (panel, picture, a text's glyphs) or the banner's strip.
  float covered_share(const Box& screen_box);

 private:
  Engine& engine_;
  std::unique_ptr<TextRaster> raster_;
};

}  // namespace pm::app
