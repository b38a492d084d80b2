// The layout check that every screen test relies on: each kind of fault it
// must find, on a small screen built in code, and a clean screen found clean.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/layout_probe.h"
#include "backends/ad_network.h"
#include "test_engine.h"
#include "ui/ui.h"
#include "ui/ui_layout.h"

namespace pm {
namespace {

class LayoutProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = test::make_engine();
    engine_->set_screen_size({720, 1280});
    engine_->set_canvas_size(canvas_view(*engine_).size);
    canvas_ = engine_->create_object("Canvas");
    auto* r = static_cast<Rect*>(engine_->add_component(*canvas_, "Rect"));
    r->anchor_min = {0, 0};
    r->anchor_max = {1, 1};
    r->size = {0, 0};
  }

  // A button of `size` whose bottom-left corner is at `at` on the canvas.
  GameObject* button(const char* name, Vec2 at, Vec2 size, const char* label = nullptr, GameObject* parent = nullptr) {
    GameObject* o = engine_->create_object(name);
    auto* r = static_cast<Rect*>(engine_->add_component(*o, "Rect"));
    r->anchor_min = r->anchor_max = {0, 0};
    r->pivot = {0, 0};
    r->size = size;
    o->set_local_position({at.x, at.y, 0});
    engine_->add_component(*o, "Panel");
    engine_->add_component(*o, "Button");
    o->set_parent(parent ? parent : canvas_, false);
    if (label) {
      GameObject* l = engine_->create_object(std::string(name) + "Label");
      auto* lr = static_cast<Rect*>(engine_->add_component(*l, "Rect"));
      lr->anchor_min = {0, 0};
      lr->anchor_max = {1, 1};
      lr->size = {0, 0};
      auto* t = static_cast<Text*>(engine_->add_component(*l, "Text"));
      t->text = label;
      t->wrap = false;
      l->set_parent(o, false);
    }
    return o;
  }

  std::string faults() {
    app::LayoutProbe probe(*engine_);
    std::string out;
    for (const std::string& f : probe.faults()) out += f + "\n";
    return out;
  }

  std::unique_ptr<Engine> engine_;
  GameObject* canvas_ = nullptr;
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(LayoutProbeTest, AScreenLaidOutWellHasNoFaults) {
  button("Play", {200, 600}, {320, 100}, "あそぶ");
  button("Book", {200, 400}, {320, 100}, "コレクション");
  EXPECT_EQ(faults(), "");
}

TEST_F(LayoutProbeTest, FindsEachKindOfFault) {
  button("Left", {100, 600}, {300, 100});
  button("Right", {350, 600}, {300, 100});  // on Left
  button("Narrow", {300, 300}, {60, 80}, "とてもながいラベル");
  button("Edge", {650, 900}, {120, 80});  // past the right edge
  const std::string f = faults();
  EXPECT_TRUE(has(f, "Canvas/Left")) << f;
  EXPECT_TRUE(has(f, "overlaps")) << f;
  EXPECT_TRUE(has(f, "label of Canvas/Narrow")) << f;
  EXPECT_TRUE(has(f, "Canvas/Edge 650,900,120,80 leaves the safe area")) << f;
}

TEST_F(LayoutProbeTest, TheBannerAndTheNotchAreOffLimits) {
  // A control placed low stays clear: its top-level parent is cut back
  // above the banner. One hung from the top of a screen with a notch is not.
  button("Low", {200, 20}, {320, 80});
  button("Top", {200, 1220}, {320, 60});
  engine_->set_safe_area({0, 0, 720, 1200});
  engine_->set_canvas_size(canvas_view(*engine_).size);
  auto banner = engine_->ads().create_banner(
      "unit", engine_->ads().anchored_adaptive_banner_size(AdOrientation::portrait, 720), AdPosition::bottom);
  banner->load();
  const std::string f = faults();
  EXPECT_FALSE(has(f, "Canvas/Low")) << f;
  EXPECT_TRUE(has(f, "Canvas/Top")) << f;

  // A backdrop may reach under the banner; a control in it may not.
  canvas_->get<Rect>()->backdrop = true;
  const std::string g = faults();
  EXPECT_TRUE(has(g, "Canvas/Low") && has(g, "lies under the banner")) << g;
}

TEST_F(LayoutProbeTest, AControlDrawnOverATextCoversIt) {
  GameObject* count = engine_->create_object("Count");
  auto* r = static_cast<Rect*>(engine_->add_component(*count, "Rect"));
  r->anchor_min = r->anchor_max = {0, 0};
  r->pivot = {0, 0};
  r->size = {200, 60};
  count->set_local_position({100, 500, 0});
  static_cast<Text*>(engine_->add_component(*count, "Text"))->text = "所持数 12";
  count->set_parent(canvas_, false);
  button("Arrow", {180, 480}, {80, 100});
  EXPECT_TRUE(has(faults(), "Canvas/Arrow covers the text of Canvas/Count"));

  // And the other way round: a title drawn over a control (one outside the
  // safe-area panel while the control keeps to it).
  button("Home", {20, 1100}, {200, 72});
  GameObject* title = engine_->create_object("Title");
  auto* tr = static_cast<Rect*>(engine_->add_component(*title, "Rect"));
  tr->anchor_min = tr->anchor_max = {0, 0};
  tr->pivot = {0, 0};
  tr->size = {600, 60};
  title->set_local_position({60, 1106, 0});
  static_cast<Text*>(engine_->add_component(*title, "Text"))->text = "ステージ1 ノーマル台";
  EXPECT_TRUE(has(faults(), "text of Title lies over Canvas/Home"));
}

TEST_F(LayoutProbeTest, NothingStrayLiesOverAShownPanel) {
  // A screen's own background, then a result panel dimming the screen with
  // its card and button, then a stage title drawn after both: the title lies
  // over the panel, the panel's own button does not, nor does a dialog
  // stacked over the panel, and the background (over nothing) is no panel.
  auto stretched = [&](const char* name, GameObject* parent) {
    GameObject* o = engine_->create_object(name);
    auto* r = static_cast<Rect*>(engine_->add_component(*o, "Rect"));
    r->anchor_min = {0, 0};
    r->anchor_max = {1, 1};
    r->size = {0, 0};
    engine_->add_component(*o, "Panel");
    o->set_parent(parent, false);
    return o;
  };
  stretched("Background", canvas_);
  button("Play", {200, 200}, {320, 100}, "あそぶ");
  GameObject* win = stretched("WinPanel", canvas_);
  button("Close", {240, 500}, {240, 88}, "OK", win);
  EXPECT_EQ(faults(), "");

  GameObject* title = engine_->create_object("StageTitle");
  auto* tr = static_cast<Rect*>(engine_->add_component(*title, "Rect"));
  tr->anchor_min = tr->anchor_max = {0, 0};
  tr->pivot = {0, 0};
  tr->size = {600, 60};
  title->set_local_position({60, 900, 0});
  static_cast<Text*>(engine_->add_component(*title, "Text"))->text = "ステージ1 ノーマル台";
  title->set_parent(canvas_, false);
  const std::string f = faults();
  EXPECT_TRUE(has(f, "text of Canvas/StageTitle lies over the panel Canvas/WinPanel")) << f;
  EXPECT_FALSE(has(f, "Close")) << f;
  EXPECT_FALSE(has(f, "Background")) << f;

  title->set_active(false);
  GameObject* confirm = stretched("ConfirmPanel", canvas_);
  button("Yes", {240, 700}, {240, 88}, "はい", confirm);
  EXPECT_EQ(faults(), "");
}

}  // namespace
}  // namespace pm
