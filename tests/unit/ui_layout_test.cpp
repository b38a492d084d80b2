// Where rectangles land on the canvas, and how the canvas follows the window.
#include <gtest/gtest.h>

#include "ui/ui.h"
#include "ui/ui_layout.h"
#include "test_engine.h"

namespace pm {
namespace {

struct Placement {
  const char* what;
  Vec2 anchor_min, anchor_max, pivot, size;
  Vec3 position;
  Box want;
};

TEST(UiLayout, RectsFollowTheirAnchorsPivotAndOffset) {
  const Box parent{0, 0, 720, 1280};
  const Placement cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {}, {310, 615, 410, 665}},
      {"top left, pivot at its corner", {0, 1}, {0, 1}, {0, 1}, {360, 64}, {24, -24, 0}, {24, 1192, 384, 1256}},
      {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -40}, {}, {20, 20, 700, 1260}},
      {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 140}, {0, 10, 0}, {0, 10, 720, 150}},
      {"offset along a stretched axis", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 100}, {724, 0, 0}, {724, 590, 1444, 690}},
  };
  for (const Placement& c : cases) {
    Rect r;
    r.anchor_min = c.anchor_min;
    r.anchor_max = c.anchor_max;
    r.pivot = c.pivot;
    r.size = c.size;
    const Box got = place_rect(r, c.position, {1, 1, 1}, parent);
    EXPECT_FLOAT_EQ(got.x0, c.want.x0) << c.what;
    EXPECT_FLOAT_EQ(got.y0, c.want.y0) << c.what;
    EXPECT_FLOAT_EQ(got.x1, c.want.x1) << c.what;
    EXPECT_FLOAT_EQ(got.y1, c.want.y1) << c.what;
  }
}

TEST(UiLayout, ScaleWorksAroundThePivot) {
  Rect r;
  r.size = {100, 100};
  r.pivot = {0, 0};
  const Box got = place_rect(r, {}, {2, 0.5f, 1}, {0, 0, 200, 200});
  EXPECT_FLOAT_EQ(got.x0, 100);
  EXPECT_FLOAT_EQ(got.y0, 100);
  EXPECT_FLOAT_EQ(got.x1, 300);
  EXPECT_FLOAT_EQ(got.y1, 150);
}

TEST(UiLayout, CanvasKeepsTheReferenceShapeAndWidensForOthers) {
  // The reference shape at any size shows exactly the reference canvas.
  for (Vec2 window : {Vec2{540, 960}, Vec2{720, 1280}, Vec2{1080, 1920}}) {
    const CanvasView v = CanvasView::for_window(window);
    EXPECT_FLOAT_EQ(v.size.x, 720);
    EXPECT_FLOAT_EQ(v.size.y, 1280);
    EXPECT_FLOAT_EQ(v.scale, window.x / 720);
  }
  // A wider window shows more canvas across and less up and down.
  const CanvasView wide = CanvasView::for_window({960, 960});
  EXPECT_GT(wide.size.x, 720);
  EXPECT_LT(wide.size.y, 1280);
  EXPECT_NEAR(wide.size.x * wide.scale, 960, 1e-3);
  // Window pixels (y down) to canvas points (y up).
  const CanvasView v = CanvasView::for_window({540, 960});
  const Vec2 p = v.to_canvas({0, 0});
  EXPECT_FLOAT_EQ(p.x, 0);
  EXPECT_FLOAT_EQ(p.y, 1280);
  // A window of no size falls back to the reference.
  EXPECT_FLOAT_EQ(CanvasView::for_window({0, 0}).scale, 1);
}

TEST(UiLayout, OnlyShownRectsInHierarchyOrderInsideTheirParents) {
  auto engine = test::make_engine();
  GameObject* root = engine->create_object("Root");
  auto* root_rect = static_cast<Rect*>(engine->add_component(*root, "Rect"));
  root_rect->anchor_min = {0, 0};
  root_rect->anchor_max = {1, 1};
  root_rect->size = {0, 0};
  GameObject* hidden = engine->create_object("Hidden");
  engine->add_component(*hidden, "Rect");
  hidden->set_parent(root, false);
  hidden->set_active(false);
  GameObject* child = engine->create_object("Child");
  auto* child_rect = static_cast<Rect*>(engine->add_component(*child, "Rect"));
  child_rect->anchor_min = child_rect->anchor_max = {1, 1};
  child_rect->pivot = {1, 1};
  child_rect->size = {10, 10};
  child->set_parent(root, false);
  GameObject* grandchild = engine->create_object("Grandchild");
  engine->add_component(*grandchild, "Rect");
  grandchild->set_parent(hidden, false);

  const auto laid = layout_ui(*engine, {720, 1280});
  ASSERT_EQ(laid.size(), 2u);
  EXPECT_EQ(laid[0].object, root);
  EXPECT_EQ(laid[1].object, child);
  EXPECT_FLOAT_EQ(laid[1].box.x0, 710);
  EXPECT_FLOAT_EQ(laid[1].box.y1, 1280);
}

}  // namespace
}  // namespace pm
