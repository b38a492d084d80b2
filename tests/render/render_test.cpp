// Real frames drawn offscreen, checked where the player would look: the 3D
// scene shows, a shown panel draws and a hidden one does not, texts put glyph
// pixels inside their rectangles, the lobby comes out as it should, and ads
// lie over it all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>

#include "app/backends_setup.h"
#include "app/runtime.h"
#include "backends/ad_network.h"
#include "engine/engine.h"
#include "render/offscreen.h"
#include "render/render_model.h"
#include "render/engine_types.h"
#include "ui/ui.h"
#include "ui/ui_layout.h"
#include "content/register.h"
#include "offscreen_suite.h"

namespace pm {
namespace {

using test::at;
using test::kPixels;
using test::Rgb;

class RenderTest : public test::OffscreenSuite<RenderTest> {
 protected:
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
};

std::unique_ptr<Engine> test_scene_engine() {
  Registry registry;
  register_engine_types(registry);
  EngineSetup setup;
  setup.resources = PURUMOCHI_TEST_DIR "/data";
  app::add_backends(setup);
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

// A control that cannot be used now is drawn in the one disabled palette,
// opaque over whatever lies behind it, whatever its own colour; one that only
// looks disabled is drawn the same way.
TEST_F(RenderTest, DisabledControlsShareOneOpaquePalette) {
  auto engine = test_scene_engine();
  auto* button = static_cast<Button*>(engine->add_component(*engine->find("ShownPanel"), "Button"));
  const Rgb want{static_cast<int>(std::lround(kDisabledPalette.fill.r * 255)),
                 static_cast<int>(std::lround(kDisabledPalette.fill.g * 255)),
                 static_cast<int>(std::lround(kDisabledPalette.fill.b * 255))};
  for (auto disable : {std::function<void()>([&] { button->interactable = false; }),
                       std::function<void()>([&] {
                         button->interactable = true;
                         button->looks_disabled = true;
                       })}) {
    disable();
    engine->run_frame(1.0f / 60);
    const Picture p = renderer_->render(*engine);
    for (const Rgb& c : inside(p, {40, 1020, 160, 1140})) {
      ASSERT_NEAR(c.r, want.r, 2);
      ASSERT_NEAR(c.g, want.g, 2);
      ASSERT_NEAR(c.b, want.b, 2);
    }
  }
  // Usable again, it takes its own colour back.
  button->looks_disabled = false;
  engine->run_frame(1.0f / 60);
  for (const Rgb& c : inside(renderer_->render(*engine), {40, 1020, 160, 1140})) ASSERT_GT(c.b, 200);
  // A cover that asks for the look gets it, though it is no control.
  const auto hidden = engine->find_all("HiddenPanel");
  ASSERT_EQ(hidden.size(), 1u);
  GameObject* cover = hidden.front();
  ASSERT_NE(engine->add_component(*cover, "DisabledLook"), nullptr);
  cover->set_active(true);
  engine->run_frame(1.0f / 60);
  for (const Rgb& c : inside(renderer_->render(*engine), {440, 1000, 600, 1160})) {
    ASSERT_NEAR(c.r, want.r, 2);
    ASSERT_NEAR(c.g, want.g, 2);
  }
}

// A picture's variant shows where one is painted (a prize without its
// badge); an unknown variant falls back to the picture itself, never to the
// missing-picture checker.
TEST_F(RenderTest, AnImageShowsItsPicturesVariantWhereThereIsOne) {
  auto engine = test_scene_engine();
  auto* image = static_cast<Image*>(engine->add_component(*engine->find("ShownPanel"), "Image"));
  auto drawn = [&](const std::string& picture, const std::string& variant) {
    image->picture = picture;
    image->variant = variant;
    engine->run_frame(1.0f / 60);
    std::vector<int> channels;
    for (const Rgb& c : inside(renderer_->render(*engine), {40, 1020, 160, 1140})) channels.insert(channels.end(), {c.r, c.g, c.b});
    return channels;
  };
  const std::vector<int> badged = drawn("s1", ""), plain = drawn("s1.plain", "");
  EXPECT_NE(badged, plain);
  EXPECT_EQ(drawn("s1", "plain"), plain);
  EXPECT_EQ(drawn("s1", "no_such_variant"), badged);
  EXPECT_EQ(log_.count("not known"), 0);
}

// The renderer keeps a scene that would come out the same; any change to
// what the scene is made of must still be drawn.
TEST_F(RenderTest, AnUnchangedSceneComesOutTheSameAndAChangedOneIsDrawnAgain) {
  {
    auto engine = test_scene_engine();
    const Picture first = renderer_->render(*engine);
    EXPECT_EQ(renderer_->render(*engine).rgba, first.rgba);
  }
  auto mesh = [](Engine& e) { return e.find("RedBox")->get<MeshRenderer>(); };
  const struct {
    const char* change;
    std::function<void(Engine&)> apply;
    std::function<bool(const Picture&)> shows;
  } cases[] = {
      {"a mesh's colour", [&](Engine& e) { mesh(e)->color = {0.1f, 0.9f, 0.1f, 1}; },
       [](const Picture& p) { return at(p, 180, 320).g > 150 && at(p, 180, 320).r < 90; }},
      {"an object's place", [](Engine& e) { e.find("RedBox")->set_local_position({5, 1, 0}); },
       [](const Picture& p) { return std::abs(at(p, 180, 320).r - 0x20) <= 2 && std::abs(at(p, 180, 320).b - 0x40) <= 2; }},
      {"the camera's background", [](Engine& e) { e.find("Camera")->get<Camera>()->background = {1, 1, 0, 1}; },
       [](const Picture& p) { return at(p, 10, 320).r > 240 && at(p, 10, 320).b < 20; }},
      {"a light", [](Engine& e) { e.find("Sun")->get<Light>()->intensity = 0; },
       [](const Picture& p) { return at(p, 180, 320).r < 120; }},
  };
  for (const auto& c : cases) {
    auto engine = test_scene_engine();
    const Picture before = renderer_->render(*engine);
    ASSERT_FALSE(c.shows(before)) << c.change;
    c.apply(*engine);
    EXPECT_TRUE(c.shows(renderer_->render(*engine))) << c.change << " was not drawn";
  }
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


// Frames until the ad has loaded (the configured latency is a second).
void load_ad(Engine& engine, Ad& ad) {
  ad.load();
  for (int i = 0; i < 600 && !ad.is_loaded(); ++i) engine.run_frame(1.0f / 60);
  ASSERT_TRUE(ad.is_loaded());
}

// Ads are drawn over everything: a shown ad covers the scene and the UI with
// its dark overlay; a loaded banner lies along the bottom edge at its own
// height in screen pixels.
TEST_F(RenderTest, ShownAdCoversTheFrame) {
  auto engine = test_scene_engine();
  auto ad = engine->ads().create_interstitial("local-interstitial");
  load_ad(*engine, *ad);
  ad->show();
  engine->run_frame(1.0f / 60);
  const Picture p = renderer_->render(*engine);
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
  EXPECT_TRUE(engine->ads().finish_shown());
  const Rgb after = at(renderer_->render(*engine), 50, 60);
  EXPECT_GT(after.b, 200);
}

TEST_F(RenderTest, LoadedBannerLiesAlongTheBottom) {
  auto engine = test_scene_engine();
  AdNetwork& ads = engine->ads();
  const AdSize size = ads.anchored_adaptive_banner_size(AdOrientation::portrait, 360);
  ASSERT_EQ(size.height, 50);
  auto banner = ads.create_banner("local-banner", size, AdPosition::bottom);
  load_ad(*engine, *banner);
  const Picture p = renderer_->render(*engine);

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
  const Rgb gone = at(renderer_->render(*engine), 4, 636);
  EXPECT_NEAR(gone.r, 0x20, 3);
}

}  // namespace
}  // namespace pm
