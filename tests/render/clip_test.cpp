// Clipping, drawn for real: a text field keeps a long text inside itself, and
// a clipping rectangle hides what lies beyond it (the lobby's card strip).
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/backends_setup.h"
#include "engine/engine.h"
#include "render/offscreen.h"
#include "render/engine_types.h"
#include "ui/ui.h"
#include "ui/ui_layout.h"

namespace pm {
namespace {

constexpr Vec2 kPixels{360, 640};  // the reference canvas at half scale

class ClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    renderer_ = OffscreenRenderer::open(kPixels, log_, error);
    ASSERT_TRUE(renderer_) << "no offscreen rendering: " << error;
    Registry registry;
    register_engine_types(registry);
    EngineSetup setup;
    app::add_backends(setup);
    engine_ = std::make_unique<Engine>(std::move(registry), std::move(setup));
    engine_->set_screen_size(kPixels);
    engine_->set_canvas_size(canvas_view(*engine_).size);
    GameObject* back = object("Back", nullptr, {0, 0}, {1, 1}, {0, 0});
    static_cast<Panel*>(engine_->add_component(*back, "Panel"))->color = {1, 1, 1, 1};
  }

  GameObject* object(const char* name, GameObject* parent, Vec2 amin, Vec2 amax, Vec2 size) {
    GameObject* o = engine_->create_object(name);
    auto* r = static_cast<Rect*>(engine_->add_component(*o, "Rect"));
    r->anchor_min = amin;
    r->anchor_max = amax;
    r->size = size;
    if (parent) o->set_parent(parent, false);
    return o;
  }

  // Dark pixels in a band of screen rows, left of x0 or right of x1 (pixels).
  static int dark_outside(const Picture& p, int y0, int y1, int x0, int x1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < p.width; ++x) {
        if (x >= x0 && x < x1) continue;
        const auto* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
        n += px[0] < 128 && px[1] < 128 && px[2] < 128;
      }
    return n;
  }

  Log log_;
  std::unique_ptr<OffscreenRenderer> renderer_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(ClipTest, ALongTextStaysInsideItsField) {
  // 300 x 80 units in the middle: pixels 105..255 across, 300..340 down.
  GameObject* field = object("Field", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 80});
  auto* input = static_cast<TextInput*>(engine_->add_component(*field, "TextInput"));
  input->text = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
  const Picture p = renderer_->render(*engine_);
  ASSERT_EQ(p.width, 360);
  EXPECT_EQ(dark_outside(p, 300, 340, 105, 255), 0);
  // And the text is there, inside.
  EXPECT_GT(dark_outside(p, 300, 340, 0, 0), 20);
}

TEST_F(ClipTest, AClippingRectangleHidesWhatLiesBeyondIt) {
  GameObject* window = object("Window", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200});
  static_cast<Rect*>(window->get<Rect>())->clip = true;
  GameObject* card = object("Card", window, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 100});
  static_cast<Panel*>(engine_->add_component(*card, "Panel"))->color = {0, 0, 0, 1};
  const Picture p = renderer_->render(*engine_);
  // The window spans pixels 130..230 across; the card is cut there.
  EXPECT_EQ(dark_outside(p, 300, 340, 130, 230), 0);
  EXPECT_GT(dark_outside(p, 300, 340, 0, 0), 1000);
  // Switched off, the card shows in full.
  window->get<Rect>()->clip = false;
  EXPECT_GT(dark_outside(renderer_->render(*engine_), 300, 340, 130, 230), 1000);
}

}  // namespace
}  // namespace pm
