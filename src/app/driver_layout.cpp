// The driver's view of the layout as drawn: `rect REF`, `controls`, `layout
// faults` and the banner's strip. The canvas follows `screen` and
// `safe-area` the way a window host's follows its window.
#include <cmath>
#include <cstdio>

#include "app/driver.h"
#include "app/layout_probe.h"
#include "render/render_model.h"

namespace pm::app {

void Driver::fit_canvas() { engine_.set_canvas_size(canvas_view(engine_).size); }

std::optional<std::string> Driver::evaluate_layout(const std::vector<std::string>& e) {
  const std::string& kind = e[0];
  auto probe = [&]() -> LayoutProbe& {
    if (!probe_) probe_ = std::make_unique<LayoutProbe>(engine_);
    return *probe_;
  };
  if (kind == "rect") {  // REF's rectangle as drawn, in screen pixels from the bottom left
    if (e.size() != 2) script_error("rect takes one reference");
    GameObject& o = object_ref(e[1]);
    if (!o.get<Rect>()) script_error("object '" + o.name() + "' has no Rect");
    Box box;
    return probe().box_of(o, box) ? probe().pixels(box) : "<hidden>";
  }
  if (kind == "controls") {  // every control a pointer could press, topmost first
    if (e.size() != 1) script_error("controls takes no arguments");
    std::string out;
    for (const UiElement& c : probe().controls()) {
      if (!out.empty()) out += "\n";
      out += c.object->path() + " " + probe().pixels(c.visible());
    }
    return out.empty() ? "<none>" : out;
  }
  if (kind == "layout") {
    if (e.size() != 2 || e[1] != "faults") script_error("layout takes: faults");
    std::string out;
    for (const std::string& f : probe().faults()) out += (out.empty() ? "" : "; ") + f;
    return out.empty() ? "none" : out;
  }
  if (kind == "view") {  // where 3D things are drawn, and how much of that the UI covers
    if (e.size() != 2) script_error("view takes: prizes, claw, chute or a reference");
    std::optional<Box> box;
    if (e[1] == "chute") {
      GameObject& lid = object_ref("oya.hako");
      if (!lid.get<MeshRenderer>()) script_error("the chute's lid '" + lid.name() + "' has no mesh to measure");
      box = probe().chute_mouth(lid);
    } else if (e[1] == "prizes") {
      box = probe().scene_box(probe().prizes());
    } else {
      box = probe().scene_box({&object_ref(e[1] == "claw" ? "@oya" : e[1])});
    }
    if (!box) return "<hidden>";
    char covered[32];
    std::snprintf(covered, sizeof covered, "%g", std::round(probe().covered_share(*box) * 100) / 100);
    auto n = [](float v) { return std::to_string(std::lround(v)); };
    return n(box->x0) + "," + n(box->y0) + "," + n(box->width()) + "," + n(box->height()) + " covered=" + covered;
  }
  if (kind == "banner-strip") {  // the strip a loading or shown banner holds
    if (e.size() != 1) script_error("banner-strip takes no arguments");
    auto strip = banner_strip(engine_, engine_.canvas_size());
    return strip ? probe().pixels(*strip) : "<none>";
  }
  return std::nullopt;
}

}  // namespace pm::app
