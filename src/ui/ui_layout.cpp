/*
 * Turns the tree of objects with a Rect into boxes in canvas units, with y growing upwards, and
 * chooses the scale between window pixels and that canvas. layout_ui walks the whole tree from its
 * roots, while laid_out_box follows one object's chain of parents through the same steps, so a
 * change to the placing rules belongs in both. Each box depends on its parent's box and on the
 * scale inherited from above, which is why parents come first. The first Rect on the way down is
 * also trimmed to stay off the ad banner, unless it is a backdrop.
 */
#include "ui/ui_layout.h"

#include <algorithm>
#include <cmath>

#include "backends/ad_network.h"
#include "engine/engine.h"
#include "ui/ui.h"

namespace pm {

Box Box::intersect(const Box& other) const {
  Box b{std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1), std::min(y1, other.y1)};
  // Boxes that do not overlap give an empty box, not an inverted one: 0..10 with 20..30 becomes
  // 20..20, of width 0.
  b.x1 = std::max(b.x1, b.x0);
  b.y1 = std::max(b.y1, b.y0);
  return b;
}

CanvasView CanvasView::for_window(Vec2 pixels) { return fit(pixels, {0, 0, pixels.x, pixels.y}, 0); }

CanvasView CanvasView::fit(Vec2 pixels, ScreenRect safe, float banner_strip) {
  CanvasView view;
  if (pixels.x <= 0 || pixels.y <= 0) return view;
  // An empty safe area counts as the whole window.
  if (safe.width <= 0 || safe.height <= 0) safe = {0, 0, pixels.x, pixels.y};
  // Pixels per canvas unit. The smaller ratio makes the reference canvas fit in both directions.
  float scale = std::min(safe.width / kReferenceCanvas.x, safe.height / kReferenceCanvas.y);
  if (banner_strip > 0) {
    // The reference canvas less its own strip fits above the banner.
    const float above = safe.y + safe.height - std::max(safe.y, banner_strip);
    scale = std::min(scale, above / (kReferenceCanvas.y - kReferenceBannerStrip));
  }
  // Catches a strip that leaves no room, and NaN as well; the view then keeps its defaults.
  if (!(scale > 0)) return view;
  view.scale = scale;
  // The canvas covers the whole window, not just the safe area: 1000 by 2000 pixels at scale 0.5
  // make it 2000 by 4000.
  view.size = {pixels.x / scale, pixels.y / scale};
  return view;
}

AdSize banner_size(const Engine& engine) {
  const Vec2 screen = engine.screen_size();
  const AdOrientation orientation = screen.x > screen.y ? AdOrientation::landscape : AdOrientation::portrait;
  return engine.ads().anchored_adaptive_banner_size(orientation, static_cast<int>(screen.x));
}

CanvasView canvas_view(const Engine& engine) {
  // Always counted, so the UI keeps its scale when the banner comes.
  return CanvasView::fit(engine.screen_size(), engine.safe_area(), static_cast<float>(banner_size(engine).height));
}

std::optional<Box> banner_strip(const Engine& engine, Vec2 canvas) {
  const auto strip = engine.ads().banner_strip();
  const Vec2 screen = engine.screen_size();
  if (!strip || screen.x <= 0 || canvas.x <= 0) return std::nullopt;
  // The strip's height is in screen units, so the width ratio converts it: 100 on a screen 1000
  // wide becomes 200 on a canvas 2000 wide.
  const float h = static_cast<float>(strip->size.height) * canvas.x / screen.x;
  return strip->position == AdPosition::top ? Box{0, canvas.y - h, canvas.x, canvas.y} : Box{0, 0, canvas.x, h};
}

// Anchors are shares of the parent, and size adds to the span between them. In a parent 200 wide,
// both anchors at 0.5, size 40, pivot 0.5 and offset 10 put the pivot at 110 and the box at
// 90..130; scale 2 makes it 70..150. Anchors 0 and 1 with size -20 give a width of 180.
Box place_rect(const Rect& rect, const Vec3& local_position, const Vec3& local_scale, const Box& parent) {
  const float pw = parent.width(), ph = parent.height();
  const Vec2 amin{parent.x0 + pw * rect.anchor_min.x, parent.y0 + ph * rect.anchor_min.y};
  const Vec2 amax{parent.x0 + pw * rect.anchor_max.x, parent.y0 + ph * rect.anchor_max.y};
  const Vec2 size{amax.x - amin.x + rect.size.x, amax.y - amin.y + rect.size.y};
  const Vec2 pivot{amin.x + (amax.x - amin.x) * rect.pivot.x + local_position.x,
                   amin.y + (amax.y - amin.y) * rect.pivot.y + local_position.y};
  // Scale works around the pivot, as it looks on screen.
  const Vec2 scaled{size.x * local_scale.x, size.y * local_scale.y};
  Box box{pivot.x - scaled.x * rect.pivot.x, pivot.y - scaled.y * rect.pivot.y, 0, 0};
  box.x1 = box.x0 + scaled.x;
  box.y1 = box.y0 + scaled.y;
  // A negative scale mirrors the box and crosses its edges, as when a confetti piece turns over.
  // Swapping them keeps width and height from going negative.
  if (box.x1 < box.x0) std::swap(box.x0, box.x1);
  if (box.y1 < box.y0) std::swap(box.y0, box.y1);
  return box;
}

namespace {
// `clear`: where a top-level rectangle may lie (off the banner's strip), or
// nullptr below the top level.
void lay_out(GameObject& o, const Box& parent, Box clip, const Box* clear, Vec2 inherited,
             std::vector<UiElement>& out) {
  // Leaves out the whole subtree, since the children are reached from here alone.
  if (!o.active_self() || o.removal_requested()) return;
  Box box = parent;
  if (const Rect* rect = o.get<Rect>()) {
    // A scaled parent scales its children's sizes and offsets with it.
    Rect scaled = *rect;
    scaled.size = {rect->size.x * inherited.x, rect->size.y * inherited.y};
    const Vec3 p = o.local_position();
    // The object's own scale goes in separately, because place_rect applies it around the pivot;
    // folding it into the inherited scale first would count it twice.
    box = place_rect(scaled, {p.x * inherited.x, p.y * inherited.y, p.z}, o.local_scale(), parent);
    if (clear && !rect->backdrop) box = box.intersect(*clear);
    inherited = {inherited.x * o.local_scale().x, inherited.y * o.local_scale().y};
    // Added before its children, so later elements lie on top and UiInput::hit can search from the
    // back. The clip stored is the one from above: a clipping Rect cuts its children, not itself.
    out.push_back({&o, rect, box, clip, std::abs(inherited.y)});
    if (rect->clip) clip = clip.intersect(box);
    clear = nullptr;
  }
  for (GameObject* child : o.children()) lay_out(*child, box, clip, clear, inherited, out);
}

// The nearest ancestor carrying a Rect, or nullptr for the canvas.
const GameObject* parent_rect_object(const GameObject& o) {
  // Objects without a Rect are passed over, just as lay_out hands their parent's box straight
  // through.
  for (const GameObject* p = o.parent(); p; p = p->parent())
    if (p->get<Rect>()) return p;
  return nullptr;
}

// A rectangle's own size: its anchors' share of the parent's size plus its
// size field. Scale is not part of it: it applies around the pivot when drawn.
Vec2 rect_size(const GameObject& o, Vec2 canvas) {
  // The object must have a Rect, as it is used unchecked. On a canvas 1000 wide, a panel with
  // anchors 0 and 1 and size -100 is 900 wide, and its child with anchors 0 and 0.5 and size 0 is
  // 450.
  const Rect* rect = o.get<Rect>();
  const GameObject* up = parent_rect_object(o);
  const Vec2 parent = up ? rect_size(*up, canvas) : canvas;
  return {(rect->anchor_max.x - rect->anchor_min.x) * parent.x + rect->size.x,
          (rect->anchor_max.y - rect->anchor_min.y) * parent.y + rect->size.y};
}
}  // namespace

// Gives the pivot's offset from the parent's pivot, or from the canvas centre at the top level.
// Neither scale nor the banner enters into it, unlike laid_out_box.
std::optional<Vec2> laid_out_local_position(const Engine& engine, const GameObject& object) {
  const Rect* rect = object.get<Rect>();
  if (!rect) return std::nullopt;
  const Vec2 canvas = engine.canvas_size();
  const GameObject* up = parent_rect_object(object);
  const Vec2 parent = up ? rect_size(*up, canvas) : canvas;
  const Vec2 parent_pivot = up ? up->get<Rect>()->pivot : Vec2{0.5f, 0.5f};
  // The anchor point for the pivot, measured from the parent's pivot.
  auto axis = [](float amin, float amax, float pivot, float parent_pivot, float size, float offset) {
    // With both anchors at 1, a parent pivot of 0.5, a parent size of 400 and an offset of -30,
    // this gives 0.5 × 400 - 30 = 170.
    return (amin + (amax - amin) * pivot - parent_pivot) * size + offset;
  };
  return Vec2{axis(rect->anchor_min.x, rect->anchor_max.x, rect->pivot.x, parent_pivot.x, parent.x,
                   object.local_position().x),
              axis(rect->anchor_min.y, rect->anchor_max.y, rect->pivot.y, parent_pivot.y, parent.y,
                   object.local_position().y)};
}

namespace {
// Where a top-level rectangle may lie: the canvas less the banner's strip.
Box clear_of_banner(const Engine& engine, Vec2 canvas) {
  Box clear{0, 0, canvas.x, canvas.y};
  if (auto strip = banner_strip(engine, canvas)) {
    // A strip touching the bottom raises the lower edge, any other lowers the upper one. On a
    // canvas 1000 high, a strip of 120 leaves 120..1000 or 0..880. The limits keep the box from
    // inverting when the strip is taller than the canvas.
    if (strip->y0 <= 0) clear.y0 = std::min(strip->y1, canvas.y);
    else clear.y1 = std::max(strip->y0, 0.f);
  }
  return clear;
}
}  // namespace

std::optional<Box> laid_out_box(const Engine& engine, const GameObject& object) {
  if (!object.get<Rect>()) return std::nullopt;
  std::vector<const GameObject*> chain;
  // Collected from the object upwards and then walked in reverse, as each box needs its parent's.
  // Unlike lay_out, this does not look at whether the objects are active, so a hidden one gets a
  // box too.
  for (const GameObject* p = &object; p; p = p->parent()) chain.push_back(p);
  const Vec2 canvas = engine.canvas_size();
  const Box clear = clear_of_banner(engine, canvas);
  Box box{0, 0, canvas.x, canvas.y};
  Vec2 inherited{1, 1};
  bool top = true;  // the first Rect down from the top keeps clear of the banner
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const GameObject& o = **it;
    const Rect* rect = o.get<Rect>();
    if (!rect) continue;
    Rect scaled = *rect;
    scaled.size = {rect->size.x * inherited.x, rect->size.y * inherited.y};
    const Vec3 p = o.local_position();
    box = place_rect(scaled, {p.x * inherited.x, p.y * inherited.y, p.z}, o.local_scale(), box);
    if (top && !rect->backdrop) box = box.intersect(clear);
    top = false;
    inherited = {inherited.x * o.local_scale().x, inherited.y * o.local_scale().y};
  }
  return box;
}

std::vector<UiElement> layout_ui(const Engine& engine, Vec2 canvas) {
  std::vector<UiElement> out;
  const Box whole{0, 0, canvas.x, canvas.y};
  const Box clear = clear_of_banner(engine, canvas);
  // Starting from the roots alone keeps children from being laid out twice. Roots follow the
  // engine's object order, which therefore decides which of them lies on top.
  for (GameObject* o : engine.objects())
    if (!o->parent()) lay_out(*o, whole, Box::everywhere(), &clear, {1, 1}, out);
  return out;
}

AdOverlayLayout ad_overlay_layout(Vec2 canvas) {
  constexpr float kInset = 24, kClose = 88;
  AdOverlayLayout l;
  const float top = canvas.y - kInset;
  l.close = {canvas.x - kInset - kClose, top - kClose, canvas.x - kInset, top};
  l.label = {kInset, top - 48, kInset + 120, top};
  const float card_w = canvas.x * 0.8f, card_h = canvas.y * 0.45f;
  const float cx = canvas.x / 2, cy = canvas.y / 2;
  l.card = {cx - card_w / 2, cy - card_h / 2, cx + card_w / 2, cy + card_h / 2};
  l.status = {l.card.x0, l.card.y0 - 32 - 56, l.card.x1, l.card.y0 - 32};
  return l;
}

}  // namespace pm
