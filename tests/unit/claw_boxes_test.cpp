// Stage 3's boxed prizes stand on a weighted foot under a narrow handle: a
// box knocked over, or dropped by a slip onto its side, its end or upside
// down, rolls back onto its foot, where the claw's pads reach under it.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "real_machine.h"

namespace {

using namespace pm;

constexpr float kFrame = 1.0f / 60;

TEST(ClawBoxes, ABoxLandingOnAnyOtherFaceRollsBackOntoItsFoot) {
  struct Case {
    const char* how;
    Vec3 angles;
  };
  const Case cases[] = {
      {"on its left side", {0, 0, 90}},  {"on its right side", {0, 0, -90}}, {"on its front", {90, 0, 0}},
      // Upside down a few degrees off level: balanced exactly on the handle,
      // which nothing thrown or knocked ever is, it would stand.
      {"on its back", {-90, 0, 0}},      {"upside down", {176, 0, 0}},       {"upside down, turned", {183, 35, 0}},
      {"on an edge", {0, 20, 135}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    test::RealMachine machine;
    ASSERT_EQ(machine.load("stage3_n"), "");
    Engine* engine = machine.engine.get();
    // Dropped a little above the platform, clear of the other boxes.
    GameObject& box = *engine->find("SPrize5");
    box.set_position({-0.6f, 0.5f, -0.9f});
    box.set_local_angles(c.angles);
    for (int i = 0; i < 4 * 60; ++i) engine->run_frame(kFrame);
    const Vec3 up = box.rotation().rotate({0, 1, 0});
    EXPECT_GT(up.y, 0.95f) << "up " << up.x << "," << up.y << "," << up.z;
    EXPECT_GT(box.position().y, 0.1f) << "below the platform's top";
    EXPECT_TRUE(engine->take_errors().empty());
  }
}

}  // namespace
