/*
 * Picks one placing by the canvas's shape and writes it to the element's Rect, position and scale.
 * When an element carries several, the first does the work for all: its update compares their
 * aspects, and its chosen_ is what wide reads from any of them. start saves the authored placing
 * before the first update can overwrite it.
 */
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
  // Written as a negated comparison so that NaN is refused too.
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

bool WideLayout::wide() const {
  const WideLayout* first = object().get<WideLayout>();
  return first && first->chosen_ == this;
}

void WideLayout::update(float) {
  // The element's first WideLayout places it; the others only offer placings.
  const WideLayout* first = object().get<WideLayout>();
  if (first != this) return;
  const Vec2 canvas = engine().canvas_size();
  const WideLayout* chosen = nullptr;
  if (canvas.y > 0)
    for (const auto& c : object().components()) {
      const auto* w = dynamic_cast<const WideLayout*>(c.get());
      // With aspects 1.2 and 1.6 on a canvas 1000 high, a width of 1700 takes 1.6, 1300 takes 1.2
      // and 1000 takes none. On equal aspects the earlier component stays.
      if (w && canvas.x >= w->aspect * canvas.y && (!chosen || w->aspect > chosen->aspect)) chosen = w;
    }
  if (placed_ && chosen == chosen_) return;
  const bool was_placed = placed_;
  placed_ = true;
  chosen_ = chosen;
  if (!chosen) {
    if (was_placed) apply(authored_);
    return;
  }
  // Scaled from the authored values, not the current ones, so repeated switches do not multiply
  // up.
  const Vec3 scale{authored_.scale.x * chosen->scale, authored_.scale.y * chosen->scale, authored_.scale.z};
  apply({chosen->anchor_min, chosen->anchor_max, chosen->pivot, chosen->size, chosen->position, scale});
}

}  // namespace pm::machine
