/*
 * Lays out the UI as it stands, measures it in canvas units and reports what is wrong with it as
 * lines of text. Elements come from a fresh layout_ui call each time, in drawing order, so a later
 * element lies in front of an earlier one; controls() walks that list backwards to find what can
 * be pressed. faults() checks those controls first, then the texts, whose extents come from the
 * text raster. Safe area pixels are divided by scale() on the way in, and boxes are multiplied by
 * it when printed.
 */
#include "app/layout_probe.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "ui/ui.h"
#include "ui/ui_input.h"

namespace pm::app {

namespace {

constexpr float kSlack = 0.5f;  // pixels: rounding on the way to the screen

bool is_control(const GameObject& o) { return o.get<Button>() || o.get<Toggle>() || o.get<TextInput>(); }

Vec2 centre(const Box& b) { return {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}; }

bool inside(const Box& inner, const Box& outer, float slack) {
  return inner.x0 >= outer.x0 - slack && inner.y0 >= outer.y0 - slack && inner.x1 <= outer.x1 + slack &&
         inner.y1 <= outer.y1 + slack;
}

float overlap_area(const Box& a, const Box& b) {
  const Box i = a.intersect(b);
  return i.width() * i.height();
}

// The control an element belongs to: itself or its nearest control ancestor.
const GameObject* owning_control(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (is_control(*p)) return p;
  return nullptr;
}

// Starts at the parent, so an object does not descend from itself; owning_control above starts at
// the object.
bool descends_from(const GameObject& o, const GameObject& ancestor) {
  for (const GameObject* p = o.parent(); p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}

}  // namespace

LayoutProbe::LayoutProbe(Engine& engine) : engine_(engine), raster_(std::make_unique<TextRaster>(engine.log())) {}

// Taken from the widths alone and used for both axes: a 1080 pixel screen over a 360 unit canvas
// gives 3. A canvas without width gives 1, which keeps the divisions by the scale valid.
float LayoutProbe::scale() const {
  const Vec2 canvas = engine_.canvas_size();
  return canvas.x > 0 ? engine_.screen_size().x / canvas.x : 1;
}

// Each number is rounded by itself, so x plus width can miss the rounded right edge by a pixel: at
// scale 1, edges 10.4 and 20.6 print x 10 and width 10, though 20.6 rounds to 21.
std::string LayoutProbe::pixels(const Box& box) const {
  const float s = scale();
  auto n = [](float v) { return std::to_string(std::lround(v)); };
  return n(box.x0 * s) + "," + n(box.y0 * s) + "," + n(box.width() * s) + "," + n(box.height() * s);
}

std::vector<UiElement> LayoutProbe::elements() const { return layout_ui(engine_, engine_.canvas_size()); }

// Lays the whole UI out again on each call, and leaves `out` untouched when it returns false.
bool LayoutProbe::box_of(const GameObject& object, Box& out) const {
  for (const UiElement& e : elements())
    if (e.object == &object) {
      out = e.visible();
      return true;
    }
  return false;
}

std::vector<UiElement> LayoutProbe::controls() const {
  const auto all = elements();
  std::vector<UiElement> out;
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    const GameObject& o = *it->object;
    if (!is_control(o)) continue;
    if (const Button* b = o.get<Button>(); b && !b->interactable) continue;
    const Box seen = it->visible();
    if (seen.width() <= 0 || seen.height() <= 0) continue;
    // Only the centre of the visible part is tried, so a control covered there is dropped even if
    // its edges still show.
    if (UiInput::hit(centre(seen), all) != &o) continue;  // covered by something in front
    out.push_back(*it);
  }
  return out;
}

// Measures in screen pixels, then converts back to canvas units. At scale 3, size 14 text is
// rastered at 42 pixels; an extent of 120 x 48 pixels becomes 40 x 16 units, and centred in a box
// from 0 to 100 it spans 30 to 70. Ellipsis wins over wrap, and height is centred whatever the
// alignment.
Box LayoutProbe::text_box(const Text& text, const Box& box, float element_scale) {
  const float s = scale();
  TextStyle style;
  style.pixel_size = std::max(1, static_cast<int>(std::lround(text.size * element_scale * s)));
  style.fit = text.ellipsis ? TextFit::ellipsis : text.wrap ? TextFit::wrap : TextFit::none;
  style.width = style.fit != TextFit::none ? std::max(1, static_cast<int>(box.width() * s)) : 0;
  style.align = text.align;
  style.weight = text.bold ? FontWeight::bold : FontWeight::regular;
  const TextRaster::Extent px = raster_->extent(text.text, style);
  const float w = static_cast<float>(px.width) / s, h = static_cast<float>(px.height) / s;
  const float x0 = text.align == TextAlign::left    ? box.x0
                   : text.align == TextAlign::right ? box.x1 - w
                                                    : (box.x0 + box.x1 - w) / 2;
  const float y0 = (box.y0 + box.y1 - h) / 2;
  return {x0, y0, x0 + w, y0 + h};
}

std::vector<std::string> LayoutProbe::faults() {
  std::vector<std::string> out;
  const float s = scale();
  // Half a pixel in canvas units: 0.25 at scale 2. Overlaps are areas, so they are compared with
  // its square.
  const float slack = kSlack / s;
  const ScreenRect safe_px = engine_.safe_area();
  const Box safe{safe_px.x / s, safe_px.y / s, (safe_px.x + safe_px.width) / s, (safe_px.y + safe_px.height) / s};
  const auto strip = banner_strip(engine_, engine_.canvas_size());
  const auto shown_controls = controls();

  for (std::size_t i = 0; i < shown_controls.size(); ++i) {
    const UiElement& c = shown_controls[i];
    const std::string name = c.object->path();
    if (!inside(c.visible(), c.box, slack)) out.push_back(name + " is cut off at " + pixels(c.visible()));
    if (!inside(c.box, safe, slack)) out.push_back(name + " " + pixels(c.box) + " leaves the safe area");
    if (strip && overlap_area(c.box, *strip) > slack * slack)
      out.push_back(name + " " + pixels(c.box) + " lies under the banner");
    // Looking only at earlier controls reports each pair once. Nested controls are meant to
    // overlap, so either one descending from the other excuses the pair.
    for (std::size_t j = 0; j < i; ++j)
      if (overlap_area(c.box, shown_controls[j].box) > slack * slack &&
          !descends_from(*c.object, *shown_controls[j].object) &&
          !descends_from(*shown_controls[j].object, *c.object))
        out.push_back(name + " " + pixels(c.box) + " overlaps " + shown_controls[j].object->path());
  }

  // Texts: a control's label stays in its box; any text keeps to the safe
  // area; no control covers a text that is not its own.
  const auto all = elements();
  auto pressable = [&](const GameObject* control) {
    for (const UiElement& c : shown_controls)
      if (c.object == control) return true;
    return false;
  };
  // Whether something drawn between `below` and `above` (exclusive) already
  // hides the point: a dialog's backdrop over the screen behind it.
  auto hidden_between = [&](std::size_t below, std::size_t above, Vec2 p) {
    for (std::size_t k = below + 1; k < above && k < all.size(); ++k) {
      const GameObject& o = *all[k].object;
      if ((o.get<Panel>() || o.get<Image>()) && all[k].visible().contains(p)) return true;
    }
    return false;
  };
  // Finds a control's place in the drawing order, since shown_controls comes from its own layout
  // call and runs the other way. An absent object gives all.size(), which counts as in front of
  // everything.
  auto index_of = [&](const GameObject* o) {
    for (std::size_t k = 0; k < all.size(); ++k)
      if (all[k].object == o) return k;
    return all.size();
  };
  for (std::size_t i = 0; i < all.size(); ++i) {
    const UiElement& e = all[i];
    const Text* text = e.object->get<Text>();
    if (!text || text->text.empty()) continue;
    const Box drawn = text_box(*text, e.box, e.scale);
    if (drawn.width() <= 0) continue;
    if (overlap_area(drawn, e.clip) <= 0) continue;  // scrolled out of its window, as it should be
    const std::string name = e.object->path();
    if (!inside(drawn, e.clip, slack)) out.push_back("text of " + name + " is cut off by its window");
    if (!inside(drawn, safe, slack)) out.push_back("text of " + name + " " + pixels(drawn) + " leaves the safe area");
    if (strip && overlap_area(drawn, *strip) > slack * slack)
      out.push_back("text of " + name + " " + pixels(drawn) + " lies under the banner");
    if (const GameObject* control = owning_control(*e.object)) {
      Box control_box;
      // box_of gives the visible part, so a label is held to what is left of its control after
      // clipping.
      if (box_of(*control, control_box) && !inside(drawn, control_box, slack))
        out.push_back("label of " + control->path() + " " + pixels(drawn) + " sticks out of " +
                      pixels(control_box));
    }
    const GameObject* own = owning_control(*e.object);
    // Free text has no owner and is still checked. A disabled button's label is skipped too, but
    // only for the covering checks below.
    if (own && !pressable(own)) continue;  // its control is out of reach: covered on purpose
    for (const UiElement& c : shown_controls) {
      if (c.object == own) continue;
      // An invisible control laid over a text (the review's stars) hides nothing.
      if (!c.object->get<Panel>() && !c.object->get<Image>()) continue;
      const std::size_t at = index_of(c.object);
      if (at < i) {  // drawn beneath: the text lies over a control it is no part of
        const Box over = drawn.intersect(c.box);
        if (over.width() * over.height() > slack * slack)
          out.push_back("text of " + name + " lies over " + c.object->path());
        continue;
      }
      const Box covered = drawn.intersect(c.visible());
      if (covered.width() * covered.height() <= slack * slack) continue;
      // With the text at index 3, a backdrop at 8 and a dialog's button at 10, the backdrop
      // already hides the text, so the button is not blamed. Only the centre of the covered part
      // is tested.
      if (hidden_between(i, at, centre(covered))) continue;
      out.push_back(c.object->path() + " covers the text of " + name);
    }
  }
  return out;
}

}  // namespace pm::app
