// Where rectangles land on the canvas, and how the canvas follows the window.
#include <gtest/gtest.h>

#include "ui/ui.h"
#include "ui/ui_layout.h"
#include "ui/ui_input.h"
#include "backends/ad_network.h"
#include "test_engine.h"

namespace pm {
namespace {

// One rectangle and the box it should get. `position` is the offset of the pivot from the anchor
// point, with y pointing up.
struct Placement {
  const char* what;
  Vec2 anchor_min, anchor_max, pivot, size;
  Vec3 position;
  Box want;
};

TEST(UiLayout, RectsFollowTheirAnchorsPivotAndOffset) {
  const Box parent{0, 0, 720, 1280};
  // Size is added to the span between the anchors, so on a stretched axis it is a difference: 720
  // - 40 = 680 wide, from 20 to 700. For the top left case the pivot lands at (0 + 24, 1280 - 24),
  // and the box runs 64 down from 1256 to 1192. In the last case the middle moves to 360 + 724 =
  // 1084, and half of 720 to each side gives 724 to 1444.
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
  // The default anchors put the pivot at (100, 100), the middle of the parent. With the pivot at
  // the lower left corner that point stays fixed, and the size of 100 grows to 200 across and
  // shrinks to 50 up.
  const Box got = place_rect(r, {}, {2, 0.5f, 1}, {0, 0, 200, 200});
  EXPECT_FLOAT_EQ(got.x0, 100);
  EXPECT_FLOAT_EQ(got.y0, 100);
  EXPECT_FLOAT_EQ(got.x1, 300);
  EXPECT_FLOAT_EQ(got.y1, 150);
}

// A window in pixels, the part of it that is safe to use, and the canvas size that should come
// out.
struct Screen {
  const char* what;
  Vec2 pixels;
  ScreenRect safe;
  float banner;  // pixels
  Vec2 canvas;   // what it shows
};

TEST(UiLayout, TheReferenceCanvasFitsInsideTheSafeAreaAndAboveTheBanner) {
  // The tighter of the two directions sets the scale. For the tablet, 1536 / 720 is about 2.13 and
  // 2048 / 1280 is 1.6, so 1.6 wins and the canvas is 1536 / 1.6 = 960 wide. For the notch, 1080 /
  // 720 = 1.5 is below 2106 / 1280, and the full 2340 pixels give 1560. The banner takes 100 of
  // the 1280 reference units, which leaves the 1180 used in the landscape case.
  const Screen cases[] = {
      {"the reference shape", {720, 1280}, {0, 0, 720, 1280}, 100, {720, 1280}},
      {"the reference shape, larger", {1080, 1920}, {0, 0, 1080, 1920}, 150, {720, 1280}},
      {"a tall phone is taller", {1440, 3200}, {0, 0, 1440, 3200}, 150, {720, 1600}},
      {"a notch narrows the safe part, not the canvas", {1080, 2340}, {0, 102, 1080, 2106}, 150, {720, 1560}},
      {"a tablet is wider", {1536, 2048}, {0, 0, 1536, 2048}, 150, {960, 1280}},
      // 720 x 570 pixels above the banner must hold 720 x 1180 canvas units.
      {"a landscape window is bound by the room above the banner", {1280, 720}, {0, 0, 1280, 720}, 150,
       {1280 * 1180 / 570.f, 720 * 1180 / 570.f}},
      {"without a banner only the safe area counts", {1280, 720}, {0, 0, 1280, 720}, 0, {2275.5557f, 1280}},
  };
  for (const Screen& c : cases) {
    const CanvasView v = CanvasView::fit(c.pixels, c.safe, c.banner);
    EXPECT_NEAR(v.size.x, c.canvas.x, 0.01) << c.what;
    EXPECT_NEAR(v.size.y, c.canvas.y, 0.01) << c.what;
    // The canvas spans the whole window, not just its safe part.
    EXPECT_NEAR(v.size.x * v.scale, c.pixels.x, 0.01) << c.what;
    // The reference canvas fits the safe area.
    EXPECT_LE(kReferenceCanvas.x * v.scale, c.safe.width + 0.01f) << c.what;
    EXPECT_LE(kReferenceCanvas.y * v.scale, c.safe.height + 0.01f) << c.what;
  }
  // Window pixels (y down) to canvas points (y up).
  const CanvasView v = CanvasView::for_window({540, 960});
  const Vec2 p = v.to_canvas({0, 0});
  EXPECT_FLOAT_EQ(p.x, 0);
  EXPECT_FLOAT_EQ(p.y, 1280);
  // A window of no size falls back to the reference.
  EXPECT_FLOAT_EQ(CanvasView::for_window({0, 0}).scale, 1);
}

TEST(UiLayout, TheBannerStripKeepsASaneShareOfEveryScreen) {
  struct Case {
    Vec2 pixels;
    int height;  // of the banner asked for
  };
  // Taller than wide: the portrait banner, width / 7.2 within 50..150;
  // wider than tall: the landscape one, width / 14.4 within 32..90.
  const Case cases[] = {{{720, 1280}, 100}, {{1080, 2340}, 150}, {{1536, 2048}, 150},
                        {{1280, 720}, 89},  {{1920, 1080}, 90},  {{400, 300}, 32}};
  auto engine = test::make_engine();
  for (const Case& c : cases) {
    engine->set_screen_size(c.pixels);
    const AdSize size = banner_size(*engine);
    EXPECT_EQ(size.width, static_cast<int>(c.pixels.x)) << c.pixels.x << "x" << c.pixels.y;
    EXPECT_EQ(size.height, c.height) << c.pixels.x << "x" << c.pixels.y;
    EXPECT_LE(size.height, 0.13f * c.pixels.y) << c.pixels.x << "x" << c.pixels.y;
  }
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
  // Anchor and pivot both at the top right corner, so the box is (710,1270)-(720,1280).
  child_rect->anchor_min = child_rect->anchor_max = {1, 1};
  child_rect->pivot = {1, 1};
  child_rect->size = {10, 10};
  child->set_parent(root, false);
  GameObject* grandchild = engine->create_object("Grandchild");
  engine->add_component(*grandchild, "Rect");
  // Active itself, but under a hidden parent, so it must be left out as well.
  grandchild->set_parent(hidden, false);

  const auto laid = layout_ui(*engine, {720, 1280});
  // Root and Child only. The test stops here on any other count, as the lines below index the
  // list.
  ASSERT_EQ(laid.size(), 2u);
  EXPECT_EQ(laid[0].object, root);
  EXPECT_EQ(laid[1].object, child);
  EXPECT_FLOAT_EQ(laid[1].box.x0, 710);
  EXPECT_FLOAT_EQ(laid[1].box.y1, 1280);
}

// While a banner loads or shows, top-level rectangles keep clear of its strip
// (backdrops excepted), and their children follow; without one they fill the canvas.
TEST(UiLayout, TopLevelRectanglesKeepClearOfTheBannerStrip) {
  auto engine = test::make_engine();
  auto add = [&](const char* name, GameObject* parent) {
    GameObject* o = engine->create_object(name);
    auto* r = static_cast<Rect*>(engine->add_component(*o, "Rect"));
    r->anchor_min = {0, 0};
    r->anchor_max = {1, 1};
    r->size = {0, 0};
    if (parent) o->set_parent(parent, false);
    return r;
  };
  Rect* backdrop = add("Backdrop", nullptr);
  backdrop->backdrop = true;
  add("Canvas", nullptr);
  Rect* button = add("Button", engine->find("Canvas"));
  // Anchored to the bottom edge of Canvas, so its lower edge shows whether children move along
  // with their parent.
  button->anchor_max = {1, 0};
  button->pivot = {0.5f, 0};
  button->size = {0, 80};
  auto box_of = [&](const char* name) {
    // Lays out the canvas on every call, so each check sees the banner as it is at that moment.
    for (const UiElement& e : layout_ui(*engine, {720, 1280}))
      if (e.object->name() == name) return e.box;
    return Box{};
  };
  EXPECT_FLOAT_EQ(box_of("Button").y0, 0);

  const AdSize size = engine->ads().anchored_adaptive_banner_size(AdOrientation::portrait, 720);
  auto banner = engine->ads().create_banner("unit", size, AdPosition::bottom);
  banner->load();  // loading already holds the strip
  // The strip is 100 units high here. Canvas starts above it, Button follows without a rule of its
  // own, and Backdrop still reaches the bottom.
  EXPECT_FLOAT_EQ(box_of("Canvas").y0, 100);
  EXPECT_FLOAT_EQ(box_of("Button").y0, 100);
  EXPECT_FLOAT_EQ(box_of("Backdrop").y0, 0);
  // The strip is optional, and the next line dereferences it.
  ASSERT_TRUE(banner_strip(*engine, {720, 1280}));
  EXPECT_FLOAT_EQ(banner_strip(*engine, {720, 1280})->y1, 100);
}

// A card that fits itself to the room its parent is given: the authored size
// on the reference screen, taller on a tall one up to its limit, its square
// picture growing with it, and the banner's strip counted.
TEST(UiLayout, FittedRectanglesGrowIntoTheRoomTheyAreGiven) {
  auto engine = test::make_engine();
  auto add = [&](const char* name, GameObject* parent) {
    GameObject* o = engine->create_object(name);
    auto* r = static_cast<Rect*>(engine->add_component(*o, "Rect"));
    if (parent) o->set_parent(parent, false);
    return r;
  };
  Rect* canvas = add("Canvas", nullptr);
  canvas->anchor_min = {0, 0};
  canvas->anchor_max = {1, 1};
  canvas->size = {0, 0};
  // The room between a row 302 units high at the bottom and 258 at the top.
  Rect* room = add("Room", engine->find("Canvas"));
  room->anchor_min = {0.5f, 0};
  room->anchor_max = {0.5f, 1};
  room->pivot = {0.5f, 0};
  room->size = {720, -560};
  engine->find("Room")->set_local_position({0, 302, 0});
  Rect* card = add("Card", engine->find("Room"));
  auto* card_fit = static_cast<FitSize*>(engine->add_component(*engine->find("Card"), "FitSize"));
  card_fit->margin = {0, 20};
  card_fit->min = {600, 600};
  card_fit->max = {600, 860};
  Rect* picture = add("Picture", engine->find("Card"));
  auto* picture_fit = static_cast<FitSize*>(engine->add_component(*engine->find("Picture"), "FitSize"));
  picture_fit->margin = {120, 270};
  picture_fit->min = {330, 330};
  picture_fit->max = {480, 480};
  picture_fit->square = true;

  struct Case {
    Vec2 canvas;
    bool banner;
    Vec2 card, picture;
  };
  const Case cases[] = {
      {{720, 1280}, true, {600, 600}, {330, 330}},   // the reference: as authored
      {{720, 1280}, false, {600, 700}, {430, 430}},  // no strip: 100 more units of room
      {{720, 1600}, true, {600, 860}, {480, 480}},   // a tall phone: up to the limits
      {{720, 1000}, false, {600, 600}, {330, 330}},  // never below the authored size
  };
  std::unique_ptr<Ad> banner;
  for (const Case& c : cases) {
    engine->set_canvas_size(c.canvas);
    if (c.banner && !banner) {
      banner = engine->ads().create_banner("unit", {720, 100}, AdPosition::bottom);
      banner->load();
    } else if (!c.banner) {
      banner.reset();
    }
    // Each takes its size in one frame, the picture from the card's new one.
    engine->run_frame(1 / 60.f);
    EXPECT_FLOAT_EQ(card->size.x, c.card.x) << c.canvas.y << (c.banner ? " with" : " without") << " a banner";
    EXPECT_FLOAT_EQ(card->size.y, c.card.y) << c.canvas.y << (c.banner ? " with" : " without") << " a banner";
    EXPECT_FLOAT_EQ(picture->size.x, c.picture.x) << c.canvas.y;
    EXPECT_FLOAT_EQ(picture->size.y, c.picture.y) << c.canvas.y;
  }
}

// A clipping rectangle cuts what lies beneath it, for the eye and the pointer.
TEST(UiLayout, ClippedChildrenAreSeenAndHitOnlyInsideTheirWindow) {
  auto engine = test::make_engine();
  GameObject* window = engine->create_object("Window");
  auto* w = static_cast<Rect*>(engine->add_component(*window, "Rect"));
  // Centred on the canvas, the window covers (260,540)-(460,740).
  w->size = {200, 200};
  w->clip = true;
  GameObject* card = engine->create_object("Card");
  auto* c = static_cast<Rect*>(engine->add_component(*card, "Rect"));
  c->size = {200, 200};
  card->set_parent(window, false);
  // Moves the card to (410,540)-(610,740), so only the part from x = 410 to 460 shows through the
  // window.
  card->set_local_position({150, 0, 0});
  engine->add_component(*card, "Button");
  const auto laid = layout_ui(*engine, {720, 1280});
  ASSERT_EQ(laid.size(), 2u);
  const Box seen = laid[1].visible();
  EXPECT_FLOAT_EQ(seen.x0, 410);
  EXPECT_FLOAT_EQ(seen.x1, 460);
  // Both points lie in the card's own box, but x = 500 is past the window's edge at 460.
  EXPECT_EQ(UiInput::hit({440, 640}, laid), card);
  EXPECT_EQ(UiInput::hit({500, 640}, laid), nullptr);  // drawn off, so not there to press
}

}  // namespace
}  // namespace pm
