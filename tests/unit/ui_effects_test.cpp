// Idle motion: it loops around the rest pose on frame time and never drifts
// from it, starts from rest whenever it is shown again, and a pulse gives
// every faded part its own opacity back.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "test_engine.h"
#include "ui/ui.h"
#include "ui/ui_effects.h"

namespace pm {
namespace {

TEST(IdleMotion, LoopsAroundItsRestPoseWithoutDrifting) {
  auto engine = test::make_engine();
  struct Case {
    IdleStyle style;
    float amount;
  };
  for (const Case c : {Case{IdleStyle::bob, 6}, Case{IdleStyle::breathe, 0.05f}, Case{IdleStyle::pulse, 0.5f}}) {
    GameObject* o = engine->create_object("Card");
    engine->add_component(*o, "Rect");
    o->set_local_position({10, 20, 0});
    o->set_local_scale({2, 2, 1});
    auto* text = static_cast<Text*>(engine->add_component(*o, "Text"));
    text->color = {1, 1, 1, 0.8f};
    auto* idle = static_cast<IdleMotion*>(engine->add_component(*o, "IdleMotion"));
    idle->style = c.style;
    idle->amount = c.amount;
    idle->period = 0.5f;
    idle->awake();  // takes the rest pose as it now is
    bool moved = false;
    for (int frame = 0; frame < 40; ++frame) {  // more than a whole loop
      engine->run_frame(1 / 60.f);
      moved = moved || o->local_position().y != 20 || o->local_scale().x != 2 || text->color.a != 0.8f;
      EXPECT_LE(std::abs(o->local_position().y - 20), 6.001f);
      EXPECT_LE(o->local_scale().x, 2 * 1.05f + 1e-4f);
      EXPECT_GE(text->color.a, 0.8f * 0.5f - 1e-4f);
    }
    EXPECT_TRUE(moved) << "style " << static_cast<int>(c.style);
    // Hidden and shown again: it starts from rest, not where it stopped.
    o->set_active(false);
    engine->run_frame(1 / 60.f);
    o->set_active(true);
    engine->run_frame(1 / 60.f);
    EXPECT_FLOAT_EQ(o->local_position().y, 20) << "style " << static_cast<int>(c.style);
    EXPECT_FLOAT_EQ(o->local_scale().x, 2) << "style " << static_cast<int>(c.style);
    EXPECT_FLOAT_EQ(text->color.a, 0.8f) << "style " << static_cast<int>(c.style);
    o->set_active(false);
  }
}

}  // namespace
}  // namespace pm
