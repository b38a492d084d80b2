// Every machine as a player meets it, entered from the lobby with the banner
// up, on each shape of screen players bring: the pile and the chute's mouth
// lie clear of the UI (the view follows the part of the canvas left above
// the banner's strip), the pile fills the glass, the claw at rest is big
// enough to follow, and the
// close view comes in for a carried prize and goes back once it is let go.
// Measured through the scene's own camera and the layout as drawn; nothing
// is drawn here.
#include <gtest/gtest.h>

#include "screen_shapes.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/layout_probe.h"
#include "app/runtime.h"
#include "data/catalogue.h"
#include "engine/engine.h"
#include "machine/machine_framing.h"
#include "machine/oya.h"
#include "ui/ui_layout.h"

namespace pm {
namespace {

struct Shape {
  const char* name;
  Vec2 pixels;
  ScreenRect safe;
  // The least share of the screen above the banner's strip the pile's box
  // takes: on machines 1 and 5 (72 capsules over the floor), and on the
  // others (stage 2's 42 capsules, stage 3's platform, stage 4's boxes).
  float full_pile, pile;
};

const Shape kShapes[] = {
    {"phone 9:16", {720, 1280}, {0, 0, 720, 1280}, 0.28f, 0.22f},
    {"notched phone", {1080, 2340}, {0, 102, 1080, 2106}, 0.29f, 0.21f},
    {"tall phone 9:20", {1440, 3200}, {0, 0, 1440, 3200}, 0.28f, 0.20f},
    {"tablet 3:4", {1536, 2048}, {0, 0, 1536, 2048}, 0.30f, 0.23f},
    {"desktop 16:9", {1280, 720}, {0, 0, 1280, 720}, 0.25f, 0.18f},
};

// A machine entered from the lobby with the banner up: booted on the
// screen, the banner's first load under way, then the machine's scene.
std::unique_ptr<Engine> machine_from_lobby(const app::TempDir& data, const Shape& shape, int stage) {
  auto engine = test::lobby_on_screen(data, {shape.name, shape.pixels, shape.safe});
  EXPECT_EQ(engine->load_scene_now("stage" + std::to_string(stage) + "_n"), "");
  for (int i = 0; i < 4; ++i) engine->run_frame(1.0f / 60);
  return engine;
}

TEST(MachineFramingTest, PileChuteAndClawClearOfTheUiOnEveryScreen) {
  for (const Shape& shape : kShapes)
    for (int stage = 1; stage <= data::stage_count(); ++stage) {
      SCOPED_TRACE(std::string(shape.name) + ", stage " + std::to_string(stage));
      app::TempDir data;
      auto engine = machine_from_lobby(data, shape, stage);
      const std::optional<Box> strip = banner_strip(*engine, engine->canvas_size());
      ASSERT_TRUE(strip) << "the banner is up";
      app::LayoutProbe probe(*engine);
      const auto pile = probe.scene_box(probe.prizes());
      // The chute's lid is hidden at rest: found through the claw controller.
      const auto* controller =
          static_cast<machine::oya*>(engine->components_of(*engine->registry().find("oya")).at(0));
      const auto chute = probe.chute_mouth(*controller->hako);
      const auto claw = probe.scene_box({engine->find("Claw")});
      ASSERT_TRUE(pile && chute && claw);
      EXPECT_LE(probe.covered_share(*pile), 0.05f);
      EXPECT_LE(probe.covered_share(*chute), 0.05f);
      EXPECT_LE(probe.covered_share(*claw), 0.05f);
      // A pile that fills the glass: its box against the screen above the strip.
      const float above_strip = shape.pixels.x * shape.pixels.y * (1 - strip->height() / engine->canvas_size().y);
      EXPECT_GE(pile->width() * pile->height() / above_strip, stage == 1 || stage == 5 ? shape.full_pile : shape.pile);
      // A claw a player can follow: 12% of the screen's short side across.
      EXPECT_GE(claw->width(), 0.12f * std::min(shape.pixels.x, shape.pixels.y));
      EXPECT_EQ(probe.faults(), std::vector<std::string>{});
    }
}

// A landscape window gives the machine the screen's whole height: the
// controls and the prize card stand in columns beside it, and go back under
// it when the window turns to a phone's shape.
TEST(MachineFramingTest, OnAWideScreenTheControlsStandBesideTheMachine) {
  app::TempDir data;
  auto engine = machine_from_lobby(data, kShapes[4], 1);
  auto box = [&](const char* name) { return laid_out_box(*engine, *engine->find(name)).value(); };
  const char* beside[] = {"RightButton", "BackButton", "StartPanel", "PrizeCard", "ViewControls", "Lock2"};
  const Box area = box("ViewArea"), strip = *banner_strip(*engine, engine->canvas_size());
  EXPECT_GE(area.height(), 0.9f * (engine->canvas_size().y - strip.height()));
  for (const char* name : beside) {
    SCOPED_TRACE(name);
    const Box b = box(name);
    EXPECT_TRUE(b.x1 <= area.x0 || b.x0 >= area.x1);
  }

  const Shape& phone = kShapes[0];
  engine->set_screen_size(phone.pixels);
  engine->set_safe_area(phone.safe);
  engine->set_canvas_size(canvas_view(*engine).size);
  for (int i = 0; i < 2; ++i) engine->run_frame(1.0f / 60);
  const Box tall = box("ViewArea");
  for (const char* name : beside) {
    SCOPED_TRACE(name);
    EXPECT_LE(box(name).y1, tall.y0);
  }
}

// A tablet's top row has room for the view controls between the home control
// and the coins, so the view reaches down to the prize card; a phone keeps
// them over the card, and the element takes each shape's placing in turn.
TEST(MachineFramingTest, OnATabletTheViewControlsJoinTheTopRow) {
  app::TempDir data;
  auto engine = machine_from_lobby(data, kShapes[3], 1);
  auto box = [&](const char* name) { return laid_out_box(*engine, *engine->find(name)).value(); };
  auto reshape = [&](const Shape& shape) {
    engine->set_screen_size(shape.pixels);
    engine->set_safe_area(shape.safe);
    engine->set_canvas_size(canvas_view(*engine).size);
    for (int i = 0; i < 2; ++i) engine->run_frame(1.0f / 60);
  };
  auto in_top_row = [&] {
    const Box row = box("ViewControls"), home = box("HomeButton"), coins = box("CoinBox");
    return row.x0 >= home.x1 && row.x1 <= coins.x0 && row.y0 >= home.y0 && box("ViewArea").y0 <= box("PrizeCard").y1 + 16;
  };
  EXPECT_TRUE(in_top_row());
  for (const Shape* shape : {&kShapes[0], &kShapes[4], &kShapes[3], &kShapes[0]}) {
    reshape(*shape);
    SCOPED_TRACE(shape->name);
    EXPECT_EQ(in_top_row(), shape == &kShapes[3]);
    if (shape == &kShapes[0]) {
      EXPECT_LE(box("ViewControls").y1, box("ViewArea").y0);
    }
  }
}

TEST(MachineFramingTest, CloseViewFollowsACarriedPrizeAndGoesBack) {
  app::TempDir data;
  auto engine = machine_from_lobby(data, kShapes[0], 1);
  auto* framing = static_cast<machine::MachineFraming*>(
      engine->components_of(*engine->registry().find("MachineFraming")).at(0));
  GameObject& claw = *engine->find("Claw");
  GameObject& glow = *framing->halo;
  GameObject& prize = *engine->find("ball37");
  EXPECT_FALSE(glow.active_self());

  // A prize hanging under the claw halfway up: the view comes in and glows on it.
  claw.set_position({0, 4, 0});
  auto carry = [&] {
    prize.set_position(claw.position() - Vec3{0, 0.4f, 0});
    engine->run_frame(1.0f / 60);
  };
  for (int i = 0; i < 120; ++i) carry();
  EXPECT_EQ(framing->closeness(), 1);
  EXPECT_TRUE(glow.active_self());
  // Nearer than the framing would stand for the claw where it is.
  const Vec3 eye = engine->find("MachineCamera")->position();
  const Vec3 to_claw = claw.position() - eye;
  EXPECT_LT(std::sqrt(dot(to_claw, to_claw)), 0.7f * framing->fitted_distance());

  // Let go: the glow goes at once, the view eases back to the framing.
  prize.set_position({0, 0.2f, 0});
  engine->run_frame(1.0f / 60);
  EXPECT_FALSE(glow.active_self());
  for (int i = 0; i < 180; ++i) engine->run_frame(1.0f / 60);
  EXPECT_EQ(framing->closeness(), 0);
}

}  // namespace
}  // namespace pm
