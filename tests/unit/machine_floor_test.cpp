// The cabinet's floor holds whatever falls on it: a capsule or a boxed prize
// let go at the claw's carry height lands on the floor wherever it falls,
// joins between the floor's slabs included, and never sinks through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/runtime.h"
#include "engine/engine.h"
#include "physics/physics.h"

namespace {

using namespace pm;

constexpr float kFrame = 1.0f / 60;
constexpr float kCarryHeight = 6.35f;  // where a catch hangs on the claw's way home
constexpr float kRadius = 0.16f;

GameObject& drop(Engine& e, const std::string& name, Vec3 at, bool box, Vec3 angles) {
  GameObject* o = e.create_object(name);
  o->set_position(at);
  o->set_local_angles(angles);
  auto* c = static_cast<Collider*>(e.add_component(*o, "Collider"));
  c->shape = box ? ColliderShape::box : ColliderShape::sphere;
  c->size = box ? Vec3{0.34f, 0.24f, 0.28f} : Vec3{2 * kRadius, 2 * kRadius, 2 * kRadius};
  c->friction = 0.6f;
  // Plain collision, no continuous detection: the floor alone must hold it.
  auto* rb = static_cast<RigidBody*>(e.add_component(*o, "RigidBody"));
  rb->mass = 0.3f;
  return *o;
}

TEST(MachineFloor, APrizeDroppedFromCarryHeightOnEveryJoinStaysOnTheFloor) {
  // The height sets how deep the last step before landing goes into the
  // floor: a few heights round the carry height cover every depth. Every
  // other drop is a box, tumbling as it lands, turned a different way each.
  for (int k = -3; k <= 4; ++k) {
    const float height = kCarryHeight + 0.02f * static_cast<float>(k);
    SCOPED_TRACE(height);
    app::TempDir dir;
    app::RuntimeOptions options;
    options.data_dir = dir.path();
    auto engine = app::make_engine(options);
    ASSERT_EQ(app::boot(*engine), "");
    ASSERT_EQ(engine->load_scene_now("stage5_n"), "");
    engine->run_frame(kFrame);
    // The capsules go, so each drop meets the floor itself.
    for (int i = 1; i <= 72; ++i) engine->find("ball" + std::to_string(i))->set_active(false);
    // Along the floor's joins, on them and a hair either side, where the claw
    // reaches (x and z down to -1.8), clear of the chute's hole (x and z above
    // 1.3): the old join at x 1.3 beside the chute and the slabs' edges at z
    // 0.7 and 1.3. The drops keep apart, so none lands on another.
    struct Spot {
      float x, z;
    };
    std::vector<Spot> spots;
    for (int j = 0; j < 8; ++j) {
      const float along = -1.8f + 0.36f * static_cast<float>(j);
      const float off = 0.006f * static_cast<float>(j - 2);
      spots.push_back({1.3f + off, along});
      spots.push_back({along, 0.7f + off});
      spots.push_back({along, 1.3f + off});
    }
    std::vector<GameObject*> drops;
    for (std::size_t i = 0; i < spots.size(); ++i)
      drops.push_back(&drop(*engine, "drop" + std::to_string(i), {spots[i].x, height, spots[i].z}, i % 2 == 1,
                            {37.0f * static_cast<float>(i), 11.0f * static_cast<float>(k), 23.0f * static_cast<float>(i)}));
    for (int i = 0; i < 150; ++i) engine->run_frame(kFrame);
    for (std::size_t i = 0; i < drops.size(); ++i) {
      const Vec3 p = drops[i]->position();
      EXPECT_GT(p.y, 0.05f) << "dropped at x " << spots[i].x << ", z " << spots[i].z << ": now at " << p.x
                                     << "," << p.y << "," << p.z;
    }
  }
}

}  // namespace
