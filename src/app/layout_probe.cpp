/*
 * Measures the UI and the 3D scene for the driver's expressions. Each UI query lays the elements
 * out afresh in drawing order, so answers follow the engine's current state and only the text
 * raster is kept between calls. Controls are filtered from that list, and the fault search
 * combines them with measured glyph boxes. UI boxes are in canvas units and become pixels through
 * the scale, while scene boxes come out of the camera projection already in screen pixels.
 */
#include "app/layout_probe.h"

#include <algorithm>
#include <cmath>

#include "data/catalogue.h"
#include "engine/engine.h"
#include "physics/physics.h"
#include "render/render_model.h"
#include "ui/ui.h"
#include "ui/ui_input.h"

namespace pm::app {

namespace {

constexpr float kSlack = 0.5f;  // pixels: rounding on the way to the screen

bool is_control(const GameObject& o) { return o.get<Button>() || o.get<Toggle>() || o.get<TextInput>(); }

Vec2 centre(const Box& b) { return {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}; }

// A positive slack lets `inner` stick out by that much on each side; edges that just touch count
// as inside.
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
  // The walk starts at the object itself, so a control owns its own text; a text outside any
  // control gives nullptr.
  for (const GameObject* p = &o; p; p = p->parent())
    if (is_control(*p)) return p;
  return nullptr;
}

bool descends_from(const GameObject& o, const GameObject& ancestor) {
  // Starts at the parent, so an object does not descend from itself.
  for (const GameObject* p = o.parent(); p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}

// A panel over the screen: a backdrop stretched over the whole of its parent
// (or past it), drawn behind a dialog or a result card.
bool is_screen_panel(const UiElement& e) {
  // Anchors must span the parent on both axes. A size of -20 on either axis fails, which keeps an
  // inset card from passing as a backdrop.
  return e.object->get<Panel>() && e.rect->anchor_min.x == 0 && e.rect->anchor_min.y == 0 && e.rect->anchor_max.x == 1 &&
         e.rect->anchor_max.y == 1 && e.rect->size.x >= 0 && e.rect->size.y >= 0;
}

}  // namespace

LayoutProbe::LayoutProbe(Engine& engine) : engine_(engine), raster_(std::make_unique<TextRaster>(engine.log())) {}

// Taken from the widths alone: a 1080 pixel screen over a 540 unit canvas gives 2. A canvas
// without width gives 1 instead of dividing by zero.
float LayoutProbe::scale() const {
  const Vec2 canvas = engine_.canvas_size();
  return canvas.x > 0 ? engine_.screen_size().x / canvas.x : 1;
}

std::string LayoutProbe::pixels(const Box& box) const {
  const float s = scale();
  auto n = [](float v) { return std::to_string(std::lround(v)); };
  // Width and height are rounded on their own, so x + w can miss the rounded right edge by one: at
  // scale 1, 0.4 to 10.6 prints x 0 and width 10.
  return n(box.x0 * s) + "," + n(box.y0 * s) + "," + n(box.width() * s) + "," + n(box.height() * s);
}

std::vector<UiElement> LayoutProbe::elements() const { return layout_ui(engine_, engine_.canvas_size()); }

// Lays out the whole UI on each call and leaves `out` untouched when it returns false.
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
  // Drawing order runs from back to front, so walking it backwards puts the topmost control first;
  // faults() relies on this order.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    const GameObject& o = *it->object;
    if (!is_control(o)) continue;
    if (const Button* b = o.get<Button>(); b && !b->interactable) continue;
    const Box seen = it->visible();
    if (seen.width() <= 0 || seen.height() <= 0) continue;
    // Only the centre of the visible part is tried: a control covered just at its edges stays
    // listed, one covered at its centre is dropped.
    if (UiInput::hit(centre(seen), all) != &o) continue;  // covered by something in front
    out.push_back(*it);
  }
  return out;
}

// Measures the text at its real pixel size, then divides by the scale to get back to canvas units.
// With scale 1.5, a size of 24 is measured at 36 pixels, and an extent 90 pixels wide becomes 60
// units.
Box LayoutProbe::text_box(const Text& text, const Box& box, float element_scale) {
  const float s = scale();
  TextStyle style;
  style.pixel_size = std::max(1, static_cast<int>(std::lround(text.size * element_scale * s)));
  style.fit = text.ellipsis ? TextFit::ellipsis : text.wrap ? TextFit::wrap : TextFit::none;
  // Cut down to whole pixels, not rounded, so the fitting width does not exceed the box, but kept
  // at 1 or more. Ellipsis wins when wrap is set too.
  style.width = style.fit != TextFit::none ? std::max(1, static_cast<int>(box.width() * s)) : 0;
  style.align = text.align;
  style.weight = text.bold ? FontWeight::bold : FontWeight::regular;
  const TextRaster::Extent px = raster_->extent(text.text, style);
  const float w = static_cast<float>(px.width) / s, h = static_cast<float>(px.height) / s;
  const float x0 = text.align == TextAlign::left    ? box.x0
                   : text.align == TextAlign::right ? box.x1 - w
                                                    : (box.x0 + box.x1 - w) / 2;
  // Always centred vertically, so a text too tall sticks out evenly: 30 units in a box from 0 to
  // 20 reach from -5 to 25.
  const float y0 = (box.y0 + box.y1 - h) / 2;
  return {x0, y0, x0 + w, y0 + h};
}

// Three passes over the current layout: controls against the safe area, the banner and each other,
// then texts, then whatever lies over a screen panel. An empty list means that none of them found
// a fault.
std::vector<std::string> LayoutProbe::faults() {
  std::vector<std::string> out;
  const float s = scale();
  // The boxes below are in canvas units, so the pixel tolerance is converted too: at scale 2 it is
  // 0.25 units. Overlaps are areas and are compared with its square.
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
    // Looking only at earlier entries reports each pair once, with the control nearer the back
    // named first. A control nested in another may overlap it.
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
    // Only panels and pictures count as hiding; a text or a bare control in between does not.
    for (std::size_t k = below + 1; k < above && k < all.size(); ++k) {
      const GameObject& o = *all[k].object;
      if ((o.get<Panel>() || o.get<Image>()) && all[k].visible().contains(p)) return true;
    }
    return false;
  };
  auto index_of = [&](const GameObject* o) {
    for (std::size_t k = 0; k < all.size(); ++k)
      if (all[k].object == o) return k;
    // When the object is not found, the result is past every index, so the caller treats it as
    // drawn above the text.
    return all.size();
  };
  for (std::size_t i = 0; i < all.size(); ++i) {
    const UiElement& e = all[i];
    const Text* text = e.object->get<Text>();
    if (!text || text->text.empty()) continue;
    const Box drawn = text_box(*text, e.box, e.scale);
    if (drawn.width() <= 0) continue;
    // A text wholly outside its clip is skipped here, so the cut-off fault below is left for texts
    // that show in part.
    if (overlap_area(drawn, e.clip) <= 0) continue;  // scrolled out of its window, as it should be
    const std::string name = e.object->path();
    if (!inside(drawn, e.clip, slack)) out.push_back("text of " + name + " is cut off by its window");
    if (!inside(drawn, safe, slack)) out.push_back("text of " + name + " " + pixels(drawn) + " leaves the safe area");
    if (strip && overlap_area(drawn, *strip) > slack * slack)
      out.push_back("text of " + name + " " + pixels(drawn) + " lies under the banner");
    if (const GameObject* control = owning_control(*e.object)) {
      Box control_box;
      if (box_of(*control, control_box) && !inside(drawn, control_box, slack))
        out.push_back("label of " + control->path() + " " + pixels(drawn) + " sticks out of " +
                      pixels(control_box));
    }
    const GameObject* own = owning_control(*e.object);
    // This skips only the checks against other controls; the clip, safe area, banner and label
    // checks above have already run.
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
      // With the text at index 3, a backdrop at 5 and a dialog's button at 8, the backdrop already
      // hides the covered spot, so the button is not blamed.
      if (hidden_between(i, at, centre(covered))) continue;
      out.push_back(c.object->path() + " covers the text of " + name);
    }
  }

  // Nothing but a panel's own parts, or a later panel stacked over it, lies
  // over a shown panel: a backdrop stretched over the screen that covers
  // something drawn before it (a screen's own background covers nothing).
  std::vector<std::size_t> panels;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!is_screen_panel(all[i])) continue;
    // One overlapped earlier element that is not an ancestor is enough. Stopping there adds each
    // panel once, and `panels` stays in drawing order, which the stacking test below needs.
    for (std::size_t k = 0; k < i; ++k)
      if (!descends_from(*all[i].object, *all[k].object) && overlap_area(all[k].visible(), all[i].visible()) > 0) {
        panels.push_back(i);
        break;
      }
  }
  for (std::size_t n = 0; n < panels.size(); ++n) {
    const GameObject* panel = all[panels[n]].object;
    // Area and message keep to this panel even when the loop below widens `panel`, which only
    // decides whose descendants are exempt.
    const Box area = all[panels[n]].visible();
    // A shade inside a screen panel (a dialog's backdrop) belongs to that
    // panel: the dialog's box beside it is one of its own parts.
    for (std::size_t k = 0; k < panels[n]; ++k)
      if (is_screen_panel(all[k]) && descends_from(*all[panels[n]].object, *all[k].object)) {
        panel = all[k].object;
        break;
      }
    for (std::size_t k = panels[n] + 1; k < all.size(); ++k) {
      const UiElement& e = all[k];
      if (descends_from(*e.object, *panel)) continue;
      bool stacked = false;  // part of a panel opened over this one
      for (std::size_t m = n + 1; m < panels.size() && !stacked; ++m)
        stacked = e.object == all[panels[m]].object || descends_from(*e.object, *all[panels[m]].object);
      if (stacked) continue;
      Box drawn;
      // Texts count by their glyphs, not their rectangle, so an empty margin reaching over the
      // panel is no fault. Elements that are neither text nor control are ignored.
      if (const Text* text = e.object->get<Text>(); text && !text->text.empty())
        drawn = text_box(*text, e.box, e.scale).intersect(e.clip);
      else if (is_control(*e.object))
        drawn = e.visible();
      else
        continue;
      if (overlap_area(drawn, area) > slack * slack)
        out.push_back((e.object->get<Text>() ? "text of " : "") + e.object->path() + " lies over the panel " +
                      all[panels[n]].object->path());
    }
  }
  return out;
}

namespace {

// Takes the first camera whose object is shown; nullptr when there is none or the type is not
// registered.
const Camera* shown_camera(const Engine& engine) {
  const TypeInfo* type = engine.registry().find(Camera::kTypeName);
  if (!type) return nullptr;
  for (Component* c : engine.components_of(*type))
    if (c->object().shown()) return static_cast<const Camera*>(c);
  return nullptr;
}

// The screen box of unit cubes placed by `models`, cut to the screen.
std::optional<Box> screen_box(const Engine& engine, const std::vector<Mat4>& models) {
  const Camera* camera = shown_camera(engine);
  const Vec2 screen = engine.screen_size();
  if (!camera || screen.x <= 0 || screen.y <= 0) return std::nullopt;
  const Mat4 to_clip = view_projection(*camera, screen);
  // Starts inside out so that the first projected corner sets all four sides. If no corner
  // projects, x1 stays below x0 and the result is nullopt.
  Box all{1e9f, 1e9f, -1e9f, -1e9f};
  for (const Mat4& model : models)
    for (int i = 0; i < 8; ++i) {
      // The three bits of i pick the sign on each axis: i = 5 gives (0.5, -0.5, 0.5).
      const Vec3 corner{i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f};
      Vec2 p;
      if (!to_screen(to_clip, model.transform_point(corner), screen, p)) continue;
      all = {std::min(all.x0, p.x), std::min(all.y0, p.y), std::max(all.x1, p.x), std::max(all.y1, p.y)};
    }
  if (all.x1 < all.x0) return std::nullopt;
  const Box cut = all.intersect({0, 0, screen.x, screen.y});
  if (cut.width() <= 0 || cut.height() <= 0) return std::nullopt;
  return cut;
}

}  // namespace

std::optional<Box> LayoutProbe::scene_box(const std::vector<const GameObject*>& roots) const {
  std::vector<Mat4> models;
  std::vector<const GameObject*> todo(roots.begin(), roots.end());
  while (!todo.empty()) {
    const GameObject* o = todo.back();
    todo.pop_back();
    // Skipping before the children are pushed leaves out the whole subtree of a hidden object.
    if (!o->shown()) continue;
    for (const GameObject* child : o->children()) todo.push_back(child);
    if (const MeshRenderer* mesh = o->get<MeshRenderer>()) {
      const Vec3 s = o->scale();
      // The cube has sides of 1, so object scale times mesh size gives the real extent: scale 2
      // and size 0.5 make 1.
      models.push_back(Mat4::trs(o->position(), o->rotation(), {s.x * mesh->size.x, s.y * mesh->size.y, s.z * mesh->size.z}));
    }
  }
  return screen_box(engine_, models);
}

std::optional<Box> LayoutProbe::world_box(const Vec3& centre, const Vec3& size) const {
  return screen_box(engine_, {Mat4::trs(centre, {}, size)});
}

std::vector<const GameObject*> LayoutProbe::prizes() const {
  std::vector<const GameObject*> out;
  // Hidden bodies are returned too; scene_box() is what drops them.
  if (const TypeInfo* type = engine_.registry().find(RigidBody::kTypeName))
    for (Component* c : engine_.components_of(*type)) {
      const std::string& tag = c->object().tag();
      if (data::rank_for_tag(tag) || tag == data::kBlankTag) out.push_back(&c->object());
    }
  return out;
}

std::optional<Box> LayoutProbe::chute_mouth(const GameObject& lid) const {
  const MeshRenderer* mesh = lid.get<MeshRenderer>();
  if (!mesh) return std::nullopt;
  const Vec3 top = lid.position();
  // Centred at half the lid's height and as tall as that height, the column starts at 0: a lid at
  // y 1.2 gives a centre of 0.6 and a span from 0 to 1.2.
  return world_box({top.x, top.y / 2, top.z}, {mesh->size.x, top.y, mesh->size.z});
}

float LayoutProbe::covered_share(const Box& px) {
  if (px.width() <= 0 || px.height() <= 0) return 0;
  const float s = scale();
  // What is drawn, in screen pixels.
  std::vector<Box> drawn;
  for (const UiElement& e : elements()) {
    Box b;
    if (const Text* text = e.object->get<Text>(); text && !text->text.empty())
      b = text_box(*text, e.box, e.scale).intersect(e.clip);
    else if (e.object->get<Panel>() || e.object->get<Image>())
      b = e.visible();
    else
      continue;
    // Scaled here because `px` is in screen pixels while the layout is in canvas units.
    drawn.push_back({b.x0 * s, b.y0 * s, b.x1 * s, b.y1 * s});
  }
  if (const auto strip = banner_strip(engine_, engine_.canvas_size()))
    drawn.push_back({strip->x0 * s, strip->y0 * s, strip->x1 * s, strip->y1 * s});
  // Sampled on a grid of about 100 x 100 points over the box.
  const int nx = 100, ny = 100;
  int under = 0;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      // The added half puts each sample in the middle of its cell, so none falls on the box's
      // edge.
      const Vec2 p{px.x0 + (static_cast<float>(i) + 0.5f) * px.width() / nx,
                   px.y0 + (static_cast<float>(j) + 0.5f) * px.height() / ny};
      for (const Box& b : drawn)
        if (b.contains(p)) {
          ++under;
          // Stops at the first hit so that stacked elements count a point once; 2500 points of
          // 10000 give 0.25.
          break;
        }
    }
  return static_cast<float>(under) / (nx * ny);
}

}  // namespace pm::app
