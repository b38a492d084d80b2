// The capsule machines' piles: heaped several layers deep, settled where the
// scene puts them, so a machine entered afresh shows the same heap and keeps
// it (round capsules that rolled freely would spread into one layer).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "engine/engine.h"

namespace {

using namespace pm;

constexpr float kFrame = 1.0f / 60;

TEST(MachinePile, EachCapsuleMachineKeepsItsHeapThreeLayersDeep) {
  struct Case {
    int stage;
    int capsules;
  };
  for (const Case& c : {Case{1, 72}, Case{2, 42}, Case{5, 72}}) {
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
    float top = 0, moved = 0;
    std::string furthest;
    for (std::size_t i = 0; i < capsules.size(); ++i) {
      const Vec3 d = capsules[i]->position() - authored[i];
      const float by = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      if (by > moved) {
        moved = by;
        furthest = capsules[i]->name();
      }
      top = std::max(top, capsules[i]->position().y);
    }
    // Centres stand 0.19 up in the bottom layer, 0.46 in the second and about
    // 0.7 in the third.
    EXPECT_GT(top, 0.6f);
    EXPECT_LT(moved, 0.25f) << furthest << " rolled off its place in the heap";
  }
}

}  // namespace
