#include "machine/wide_layout.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "ui/ui.h"

namespace pm::machine {

void WideLayout::describe(TypeBuilder<WideLayout>& t) {
  t.field("aspect", &WideLayout::aspect)
      .field("anchor_min", &WideLayout::anchor_min)
      .field("anchor_max", &WideLayout::anchor_max)
      .field("pivot", &WideLayout::pivot)
      .field("size", &WideLayout::size)
      .field("position", &WideLayout::position)
      .field("scale", &WideLayout::scale);
}

std::string WideLayout::check_scene(const BuiltScene&) const {
  if (!object().get<Rect>()) return "'" + object().name() + "' has no Rect to place";
  if (!(aspect > 0)) return "aspect must be above 0";
  if (!(scale > 0)) return "scale must be above 0";
  return "";
}

void WideLayout::start() {
  const Rect& r = *object().get<Rect>();
  authored_ = {r.anchor_min, r.anchor_max, r.pivot, r.size, object().local_position(), object().local_scale()};
  update(0);
}

void WideLayout::apply(const Placing& p) {
  Rect& r = *object().get<Rect>();
  r.anchor_min = p.anchor_min;
  r.anchor_max = p.anchor_max;
  r.pivot = p.pivot;
  r.size = p.size;
  object().set_local_position(p.position);
  object().set_local_scale(p.scale);
}

void WideLayout::update(float) {
  const Vec2 canvas = engine().canvas_size();
  const bool wide = canvas.y > 0 && canvas.x >= aspect * canvas.y;
  if (wide == wide_) return;
  wide_ = wide;
  const Vec3 wide_scale{authored_.scale.x * scale, authored_.scale.y * scale, authored_.scale.z};
  apply(wide ? Placing{anchor_min, anchor_max, pivot, size, position, wide_scale} : authored_);
}

}  // namespace pm::machine
