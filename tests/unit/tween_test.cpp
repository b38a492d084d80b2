// The tween facility: where a move or a turn is along the way and at its end,
// world against local space, the shortest way round, and completion steps
// that run once, chain, kill other tweens, or never run for a removed object.
#include "engine/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "test_engine.h"

namespace {

using namespace pm;
using test::near;

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override { engine_ = test::make_engine<>(); }
  Tweens& tweens() { return engine_->tweens(); }
  GameObject& make(const std::string& name, Vec3 at = {}) {
    GameObject* o = engine_->create_object(name);
    o->set_local_position(at);
    return *o;
  }
  void frames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine_->run_frame(dt);
  }
  std::unique_ptr<Engine> engine_;
};

TEST(Ease, EveryCurveRunsFromZeroToOneThroughItsMidpoints) {
  struct Case {
    Ease e;
    float quarter, half;
  };
  const Case cases[] = {
      {Ease::linear, 0.25f, 0.5f},
      {Ease::in_quad, 0.0625f, 0.25f},
      {Ease::out_quad, 0.4375f, 0.75f},
      {Ease::in_out_quad, 0.125f, 0.5f},
      {Ease::in_out_sine, (1 - std::cos(3.14159265f / 4)) / 2, 0.5f},
      {Ease::in_out_smooth, 0.103515625f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(format_value(c.e));
    EXPECT_FLOAT_EQ(ease(c.e, 0), 0);
    EXPECT_NEAR(ease(c.e, 0.25f), c.quarter, 1e-6);
    EXPECT_NEAR(ease(c.e, 0.5f), c.half, 1e-6);
    EXPECT_FLOAT_EQ(ease(c.e, 1), 1);
    EXPECT_FLOAT_EQ(ease(c.e, 2), 1);  // clamped
  }
  // Moves start and stop at rest: a claw lifting a catch must not fling it.
  EXPECT_EQ(kDefaultEase, Ease::in_out_sine);
}

TEST_F(TweenTest, MoveEasesOutAndLandsOnTheTargetExactlyAtTheDuration) {
  GameObject& o = make("o", {0, 1, 0});
  int completed = 0;
  Vec3 seen_at_completion;
  tweens().move(
      o, {10, 1, -4}, 1.5f, Space::world,
      {o,
       [&] {
         ++completed;
         seen_at_completion = o.position();
       }},
      Ease::out_quad);
  frames(45, 1.0f / 60);  // halfway in time: out-quad is three quarters of the way
  EXPECT_TRUE(near(o.position(), {7.5f, 1, -3}));
  EXPECT_EQ(completed, 0);
  frames(45, 1.0f / 60);  // 90 steps of 1/60 s make the 1.5 s
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(seen_at_completion, (Vec3{10, 1, -4}));
  EXPECT_EQ(o.position(), (Vec3{10, 1, -4}));
  EXPECT_EQ(tweens().running(), 0u);
  frames(10, 1.0f / 60);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, WorldTargetsStayPutAndLocalTargetsFollowAMovingParent) {
  GameObject& parent = make("parent", {5, 0, 0});
  parent.set_local_angles({0, 90, 0});
  GameObject& world = make("world");
  GameObject& local = make("local");
  world.set_parent(&parent, false);
  local.set_parent(&parent, false);
  tweens().move(world, {0, 2, 0}, 1, Space::world, {}, Ease::linear);
  tweens().move(local, {0, 0, 2}, 1, Space::local, {}, Ease::linear);
  for (int i = 0; i < 4; ++i) {
    parent.translate({1, 0, 0});
    engine_->run_frame(0.25f);
  }
  EXPECT_TRUE(near(world.position(), {0, 2, 0}));
  EXPECT_TRUE(near(local.local_position(), {0, 0, 2}));
  // Turned a quarter about y, the parent's +z is the world's +x.
  EXPECT_TRUE(near(local.position(), {9 + 2, 0, 0}));
}

TEST_F(TweenTest, RotationTurnsTheShortWayAndLandsOnTheAngles) {
  GameObject& o = make("o");
  o.set_local_angles({0, 0, 350});
  tweens().rotate(o, {0, 0, 10}, 1, Space::local, {}, Ease::linear);
  engine_->run_frame(0.25f);
  EXPECT_NEAR(o.local_angles().z, 355, 1e-3);
  engine_->run_frame(0.25f);
  // Through 0, not the long way through 180.
  float z = o.local_angles().z;
  EXPECT_TRUE(z < 1e-3f || z > 360 - 1e-3f) << z;
  frames(2, 0.25f);
  EXPECT_EQ(o.local_angles(), (Vec3{0, 0, 10}));

  // A world turn under a turned parent ends with the world rotation asked for.
  GameObject& parent = make("parent");
  parent.set_local_angles({0, 30, 0});
  GameObject& child = make("child");
  child.set_parent(&parent, false);
  tweens().rotate(child, {0, 0, 90}, 0.5f, Space::world);
  frames(2, 0.25f);
  EXPECT_TRUE(near(child.rotation().rotate({1, 0, 0}), {0, 1, 0}));
}

TEST_F(TweenTest, CompletionMayChainAndKillDuringTheAdvance) {
  GameObject& a = make("a");
  GameObject& b = make("b");
  std::vector<std::string> done;
  Tweens::Id doomed = 0;
  tweens().move(a, {1, 0, 0}, 0.5f, Space::world, {a, [&] {
                  done.push_back("a");
                  tweens().kill(doomed);  // later in the list than this one
                  tweens().move(a, {1, 4, 0}, 0.5f, Space::world, {a, [&] { done.push_back("a2"); }}, Ease::linear);
                }});
  doomed = tweens().move(b, {0, 0, 8}, 1, Space::world, {b, [&] { done.push_back("b"); }}, Ease::linear);
  frames(2, 0.25f);
  EXPECT_EQ(done, std::vector<std::string>{"a"});
  // The chained move starts next frame, from where the first one ended.
  EXPECT_EQ(a.position(), (Vec3{1, 0, 0}));
  // Killed before its turn in that frame's pass: it stays where the first frame left it.
  EXPECT_TRUE(near(b.position(), {0, 0, 2}));
  engine_->run_frame(0.25f);
  EXPECT_TRUE(near(a.position(), {1, 2, 0}));
  frames(4, 0.25f);
  EXPECT_EQ(done, (std::vector<std::string>{"a", "a2"}));
  EXPECT_EQ(a.position(), (Vec3{1, 4, 0}));
  EXPECT_TRUE(near(b.position(), {0, 0, 2}));
}

TEST_F(TweenTest, SeveralOnOneObjectRunInStartOrderAndZeroLengthCompletesNextAdvance) {
  GameObject& o = make("o");
  std::vector<int> order;
  tweens().move(o, {1, 0, 0}, 0, Space::world, {o, [&] { order.push_back(1); }});
  tweens().move(o, {2, 0, 0}, -1, Space::world, {o, [&] { order.push_back(2); }});
  tweens().rotate(o, {0, 45, 0}, 0, Space::local, {o, [&] { order.push_back(3); }});
  EXPECT_TRUE(order.empty());
  engine_->run_frame(0);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(o.position(), (Vec3{2, 0, 0}));  // the later one wins
  EXPECT_EQ(o.local_angles(), (Vec3{0, 45, 0}));
}

TEST_F(TweenTest, RemovedOrKilledObjectsStopWithoutCompleting) {
  GameObject& gone = make("gone");
  GameObject& going = make("going");
  GameObject& killed = make("killed");
  GameObject& all = make("all");
  int completed = 0;
  auto count = [&] { ++completed; };
  tweens().move(gone, {1, 0, 0}, 0.5f, Space::world, {gone, count});
  tweens().move(going, {1, 0, 0}, 0.5f, Space::world, {going, count});
  Tweens::Id id = tweens().move(killed, {1, 0, 0}, 0.5f, Space::world, {killed, count});
  tweens().move(all, {1, 0, 0}, 0.5f, Space::world, {all, count});
  tweens().rotate(all, {0, 90, 0}, 0.5f, Space::world, {all, count});
  engine_->run_frame(0.25f);
  engine_->remove(gone);
  engine_->run_frame(0);  // gone is destroyed at the end of this frame
  engine_->remove(going);  // asked to go: its tween is dropped before the end of the frame
  tweens().kill(id);
  tweens().kill_all(all);
  Vec3 held = killed.position();
  EXPECT_EQ(tweens().running(), 0u);
  frames(4, 0.25f);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(killed.position(), held);
  EXPECT_LT(held.x, 1);
}

TEST_F(TweenTest, ATargetThatIsNotANumberStartsNothing) {
  GameObject& o = make("o", {1, 2, 3});
  EXPECT_EQ(tweens().move(o, {NAN, 0, 0}, 1), 0u);
  EXPECT_EQ(tweens().rotate(o, {0, INFINITY, 0}, 1), 0u);
  EXPECT_EQ(tweens().running(), 0u);
  EXPECT_EQ(engine_->log().count("not a number"), 2);
  engine_->run_frame(1);
  EXPECT_EQ(o.position(), (Vec3{1, 2, 3}));
}

}  // namespace
