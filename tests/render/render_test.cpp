// Real frames drawn offscreen, checked where the player would look: the 3D
// scene shows, a shown panel draws and a hidden one does not, texts put glyph
// pixels inside their rectangles, and the lobby comes out as it should.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "app/runtime.h"
#include "platform/engine.h"
#include "platform/offscreen.h"
#include "platform/render_model.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"

namespace pm {
namespace {

constexpr Vec2 kPixels{360, 640};  // half the reference canvas: the UI scale is 0.5

struct Rgb {
  int r, g, b;
};

class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    renderer_ = OffscreenRenderer::open(kPixels, log_, error).release();
    if (!renderer_) FAIL() << "no offscreen rendering: " << error;
  }
  static void TearDownTestSuite() {
    delete renderer_;
    renderer_ = nullptr;
  }

  static Rgb at(const Picture& p, int x, int y) {
    const auto* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
    return {px[0], px[1], px[2]};
  }
  // The pixels of a canvas box.
  static std::vector<Rgb> inside(const Picture& p, const Box& box) {
    const CanvasView view = CanvasView::for_window(kPixels);
    std::vector<Rgb> out;
    for (int y = static_cast<int>((view.size.y - box.y1) * view.scale); y < (view.size.y - box.y0) * view.scale; ++y)
      for (int x = static_cast<int>(box.x0 * view.scale); x < box.x1 * view.scale; ++x)
        if (x >= 0 && y >= 0 && x < p.width && y < p.height) out.push_back(at(p, x, y));
    return out;
  }
  static Box box_of(Engine& engine, const std::string& name) {
    for (const UiElement& e : layout_ui(engine, CanvasView::for_window(kPixels).size))
      if (e.object->name() == name) return e.box;
    ADD_FAILURE() << name << " is not laid out";
    return {};
  }

  static Log log_;
  static OffscreenRenderer* renderer_;
};
Log RenderTest::log_;
OffscreenRenderer* RenderTest::renderer_ = nullptr;

std::unique_ptr<Engine> test_scene_engine() {
  Registry registry;
  register_platform_types(registry);
  EngineSetup setup;
  setup.resources = PURUMOCHI_TEST_DIR "/data";
  auto engine = std::make_unique<Engine>(std::move(registry), std::move(setup));
  EXPECT_EQ(engine->load_scene_now("render_basics"), "");
  engine->run_frame(1.0f / 60);
  return engine;
}

TEST_F(RenderTest, SceneAndPanelsDrawWhereTheyAre) {
  auto engine = test_scene_engine();
  const Picture p = renderer_->render(*engine);
  ASSERT_EQ(p.width, 360);
  ASSERT_EQ(p.height, 640);

  // The lit red box in the middle of the view.
  const Rgb centre = at(p, 180, 320);
  EXPECT_GT(centre.r, 120);
  EXPECT_LT(centre.g, 90);

  // The shown panel is blue all over its middle.
  for (const Rgb& c : inside(p, {40, 1020, 160, 1140})) {
    ASSERT_GT(c.b, 200);
    ASSERT_LT(c.r, 60);
  }
  // The hidden panel's place (top right, 100 units in) shows the camera's
  // background, #203040, and nothing green.
  for (const Rgb& c : inside(p, {440, 1000, 600, 1160})) {
    ASSERT_NEAR(c.r, 0x20, 2);
    ASSERT_NEAR(c.g, 0x30, 2);
    ASSERT_NEAR(c.b, 0x40, 2);
  }

  // The label's rectangle holds white glyph pixels, and background between them.
  int glyph = 0, other = 0;
  for (const Rgb& c : inside(p, box_of(*engine, "Label"))) (c.r > 200 && c.g > 200 && c.b > 200 ? glyph : other)++;
  EXPECT_GT(glyph, 200);
  EXPECT_GT(other, glyph);
  EXPECT_TRUE(log_.lines().empty()) << log_.lines().front();
}

TEST_F(RenderTest, LobbyShowsItsCoinReadout) {
  app::TempDir data;
  app::RuntimeOptions options;
  options.data_dir = data.path();
  auto engine = app::make_engine(options);
  ASSERT_EQ(app::boot(*engine), "");
  engine->run_frame(1.0f / 60);
  const Picture p = renderer_->render(*engine);

  std::set<int> colours;
  for (std::size_t i = 0; i < p.rgba.size(); i += 4 * 97) colours.insert(p.rgba[i] << 16 | p.rgba[i + 1] << 8 | p.rgba[i + 2]);
  EXPECT_GT(colours.size(), 8u) << "the lobby frame is nearly blank";

  // Glyph pixels are the ones far from the lobby's background, #fff4e0.
  int text = 0;
  const auto pixels = inside(p, box_of(*engine, "CoinText"));
  for (const Rgb& c : pixels) text += std::abs(c.r - 0xff) + std::abs(c.g - 0xf4) + std::abs(c.b - 0xe0) > 150;
  EXPECT_GT(text, 100);
  EXPECT_LT(text, static_cast<int>(pixels.size()) / 2);
}

}  // namespace
}  // namespace pm
