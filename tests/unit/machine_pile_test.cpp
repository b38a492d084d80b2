// The capsule machines' piles: spread over the whole floor and up the bed's
// slopes to the walls, heaped a second layer deep in the middle, settled where
// the scene puts them, so a machine entered afresh shows the same pile and
// keeps it (round capsules that rolled freely would run down the slopes and
// gather in the middle).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "engine/engine.h"

namespace {

using namespace pm;

constexpr float kFrame = 1.0f / 60;

TEST(MachinePile, EachCapsuleMachineKeepsItsPileAcrossTheFloorAndUpTheSlopes) {
  struct Case {
    int stage;
    int capsules;
    bool layered;  // 72 capsules lie a second layer deep in the middle; 42 lie one deep
  };
  for (const Case& c : {Case{1, 72, true}, Case{2, 42, false}, Case{5, 72, true}}) {
    SCOPED_TRACE(c.stage);
    app::TempDir dir;
    app::RuntimeOptions options;
    options.data_dir = dir.path();
    auto engine = app::make_engine(options);
    ASSERT_EQ(app::boot(*engine), "");
    ASSERT_EQ(engine->load_scene_now("stage" + std::to_string(c.stage) + "_n"), "");
    std::vector<GameObject*> capsules;
    std::vector<Vec3> authored;
    for (int i = 1; i <= c.capsules; ++i) {
      GameObject* o = engine->find("ball" + std::to_string(i));
      ASSERT_NE(o, nullptr) << i;
      capsules.push_back(o);
      authored.push_back(o->position());
    }
    for (int i = 0; i < 600; ++i) engine->run_frame(kFrame);
    float moved = 0;
    std::string furthest;
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    int above = 0;  // resting on others or up a slope, not on the floor
    for (std::size_t i = 0; i < capsules.size(); ++i) {
      const Vec3 p = capsules[i]->position(), d = p - authored[i];
      const float by = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      if (by > moved) {
        moved = by;
        furthest = capsules[i]->name();
      }
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
      above += p.y > 0.3f;
    }
    EXPECT_LT(moved, 0.25f) << furthest << " rolled off its place in the pile";
    // Across the floor (the cabinet is 4.8 inside; a heap in the middle
    // three deep spans 1.9 between its outer centres), not a block in it.
    EXPECT_GT(hi.x - lo.x, 2.6f);
    EXPECT_GT(hi.z - lo.z, 2.6f);
    // Bottom-layer centres stand 0.19 up, none sunk into the floor; on the
    // fuller machines some lie on others (0.3 and more up).
    EXPECT_GT(lo.y, 0.17f);
    if (c.layered) {
      EXPECT_GT(above, c.capsules / 8);
    }
  }
}

}  // namespace
