// Ads drawn over a real frame: a shown ad covers the scene and the UI with its
// dark overlay, and a loaded banner lies along the bottom edge at its own
// height in screen pixels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ad_network.h"
#include "platform/engine.h"
#include "platform/offscreen.h"
#include "platform/ui.h"

namespace pm {
namespace {

constexpr Vec2 kPixels{360, 640};  // the UI scale is 0.5

struct Rgb {
  int r, g, b;
};

class AdRenderTest : public ::testing::Test {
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

  void SetUp() override {
    Registry registry;
    register_platform_types(registry);
    EngineSetup setup;
    setup.resources = PURUMOCHI_TEST_DIR "/data";
    engine_ = std::make_unique<Engine>(std::move(registry), std::move(setup));
    ASSERT_EQ(engine_->load_scene_now("render_basics"), "");
    engine_->run_frame(1.0f / 60);
  }

  // Frames until the ad has loaded (the configured latency is a second).
  void load(Ad& ad) {
    ad.load();
    for (int i = 0; i < 600 && !ad.is_loaded(); ++i) engine_->run_frame(1.0f / 60);
    ASSERT_TRUE(ad.is_loaded());
  }

  static Rgb at(const Picture& p, int x, int y) {
    const auto* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
    return {px[0], px[1], px[2]};
  }

  static Log log_;
  static OffscreenRenderer* renderer_;
  std::unique_ptr<Engine> engine_;
};
Log AdRenderTest::log_;
OffscreenRenderer* AdRenderTest::renderer_ = nullptr;

TEST_F(AdRenderTest, ShownAdCoversTheFrame) {
  auto ad = engine_->ads().create_interstitial("local-interstitial");
  load(*ad);
  ad->show();
  engine_->run_frame(1.0f / 60);
  const Picture p = renderer_->render(*engine_);
  ASSERT_EQ(p.width, 360);

  // Beside the card, halfway up, and over the blue panel at the top left: the
  // overlay's near-black, whatever lay beneath.
  for (int y : {160, 320, 480})
    for (int x : {4, 16, 30, 330, 345, 356}) {
      const Rgb c = at(p, x, y);
      ASSERT_LT(c.r, 30) << x << "," << y;
      ASSERT_LT(c.g, 30) << x << "," << y;
      ASSERT_LT(c.b, 36) << x << "," << y;
    }
  const Rgb over_panel = at(p, 50, 60);
  EXPECT_LT(over_panel.b, 60);
  // The card in the middle is light.
  const Rgb card = at(p, 180, 260);
  EXPECT_GT(card.r + card.g + card.b, 600);

  // Closed, the scene shows again.
  EXPECT_TRUE(engine_->ads().finish_shown());
  const Rgb after = at(renderer_->render(*engine_), 50, 60);
  EXPECT_GT(after.b, 200);
}

TEST_F(AdRenderTest, LoadedBannerLiesAlongTheBottom) {
  AdNetwork& ads = engine_->ads();
  const AdSize size = ads.anchored_adaptive_banner_size(AdOrientation::portrait, 360);
  ASSERT_EQ(size.height, 50);
  auto banner = ads.create_banner("local-banner", size, AdPosition::bottom);
  load(*banner);
  const Picture p = renderer_->render(*engine_);

  // Its lowest rows are the banner's light grey edge to edge; above its 50
  // pixels the scene goes on.
  for (int y = 640 - 8; y < 640; ++y)
    for (int x = 0; x < 360; x += 7) {
      const Rgb c = at(p, x, y);
      ASSERT_NEAR(c.r, 242, 3) << x << "," << y;
      ASSERT_NEAR(c.g, 242, 3) << x << "," << y;
      ASSERT_NEAR(c.b, 237, 3) << x << "," << y;
    }
  const Rgb above = at(p, 4, 640 - 54);
  EXPECT_NEAR(above.r, 0x20, 3);
  EXPECT_NEAR(above.b, 0x40, 3);
  // Text in the strip: pixels well darker than the panel.
  int dark = 0;
  for (int y = 640 - 50; y < 640; ++y)
    for (int x = 0; x < 360; ++x) dark += at(p, x, y).r < 160;
  EXPECT_GT(dark, 100);

  banner.reset();
  const Rgb gone = at(renderer_->render(*engine_), 4, 636);
  EXPECT_NEAR(gone.r, 0x20, 3);
}

}  // namespace
}  // namespace pm
