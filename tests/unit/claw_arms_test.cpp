// The claw's arms on the authored machine, in free air: each call of the
// animation turns them at its own pace to its own angle, and a play marked
// to miss opens them wide at the top of the lift but holds a catch lower
// down until the grip gives way; over the chute they open only once the claw
// is down in its mouth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/runtime.h"
#include "engine/engine.h"
#include "machine/claw_arms.h"
#include "machine/oya.h"
#include "physics/physics.h"

namespace {

using namespace pm;

constexpr float kFrame = 1.0f / 60;

class ClawArmsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options_.data_dir = dir_.path();
    engine_ = app::make_engine(options_);
    ASSERT_EQ(app::boot(*engine_), "");
    ASSERT_EQ(engine_->load_scene_now("stage1_n"), "");
    run(1);  // the arms hang closed
    arms_ = engine_->find_component<machine::ClawArms>();
    ASSERT_NE(arms_, nullptr);
  }
  void run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) engine_->run_frame(kFrame);
  }
  // The three arms turn together: their mean angle.
  float angle() const {
    return (hinge(arms_->arm1) + hinge(arms_->arm2) + hinge(arms_->arm3)) / 3;
  }
  static float hinge(const Ref<HingeJoint>& h) { return h->angle(); }

  app::TempDir dir_;
  app::RuntimeOptions options_;
  std::unique_ptr<Engine> engine_;
  machine::ClawArms* arms_ = nullptr;
};

TEST_F(ClawArmsTest, EachCallTurnsTheArmsAtItsOwnPaceToItsOwnAngle) {
  // From closed (-10 degrees) or open (11 on this machine): open at 90
  // degrees a second, close at 60, the release over the chute at a gentler
  // 45, each stopping at its angle.
  struct Case {
    const char* what;
    void (*from)(machine::ClawArms&);
    void (*call)(machine::ClawArms&);
    float after_0_1s, after_1_5s;
  };
  const Case cases[] = {
      {"open", [](machine::ClawArms& a) { a.close(); }, [](machine::ClawArms& a) { a.open(); }, -10 + 9, 11},
      {"close", [](machine::ClawArms& a) { a.open(); }, [](machine::ClawArms& a) { a.close(); }, 11 - 6, -10},
      {"release", [](machine::ClawArms& a) { a.close(); }, [](machine::ClawArms& a) { a.release(); }, -10 + 4.5f,
       11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.from(*arms_);
    run(1.5f);
    c.call(*arms_);
    run(0.1f);
    EXPECT_NEAR(angle(), c.after_0_1s, 1.5f);
    run(1.4f);
    EXPECT_NEAR(angle(), c.after_1_5s, 2);
  }
}

TEST_F(ClawArmsTest, ARiggedGripHoldsLowDownUntilItGivesWayAndOpensWideAtTheTop) {
  GameObject& hub = *arms_->arm1->body;
  // Low in the lift: still closed before the earliest moment of giving way,
  // eased open towards its slack angle after the latest.
  hub.set_position({0, 3, 0});
  run(0.5f);
  arms_->slip();
  run(arms_->slip_earliest - 0.1f);
  EXPECT_NEAR(angle(), arms_->closed_angle, 2);
  run(arms_->slip_latest - arms_->slip_earliest + 1);
  EXPECT_NEAR(angle(), arms_->slip_angle, 3);
  // At the top of the lift: wide open at once, whenever the grip would have given way.
  arms_->close();
  hub.set_position({0, 7.315f, 0});
  run(1);
  arms_->slip();
  run(0.1f);
  EXPECT_NEAR(angle(), -10 + 9, 1.5f);
  run(1);
  EXPECT_NEAR(angle(), arms_->open_angle, 2);
}

TEST_F(ClawArmsTest, AtHomeTheClawLetsGoOnlyDownInTheChutesMouthAndComesBackUp) {
  // A whole play from home: the claw drops onto the chute's lid, lifts and
  // comes home, where a catch slipping off a finger as the arms open must
  // have only a short fall into the chute, not one past its barrier.
  auto* claw = engine_->find_component<machine::oya>();
  ASSERT_NE(claw, nullptr);
  GameObject& hub = *claw->uwa;
  const Animator& rig = *claw->uwa2;
  claw->okuu();
  float opened_at = -1, lowest = 100;
  bool released = false, idle_again = false;
  for (int frame = 0; frame < 60 * 40 && !idle_again; ++frame) {
    engine_->run_frame(kFrame);
    if (rig.state() == "Release") {
      released = true;
      lowest = std::min(lowest, hub.position().y);
      if (opened_at < 0 && angle() > arms_->closed_angle + 3) opened_at = hub.position().y;
    }
    idle_again = released && rig.state() == "Idle";
  }
  ASSERT_TRUE(idle_again) << "the play never came back to Idle; now in " << rig.state();
  EXPECT_NEAR(lowest, machine::oya::kChuteMouth.y, 0.05f);
  EXPECT_NEAR(opened_at, machine::oya::kChuteMouth.y, 0.05f) << "the arms opened on the way down";
  const Vec3 off = hub.position() - machine::oya::kClawHome;
  EXPECT_LT(std::fabs(off.x) + std::fabs(off.y) + std::fabs(off.z), 1e-3f) << "not back home";
  EXPECT_NEAR(angle(), arms_->closed_angle, 2);
}

}  // namespace
