// Bodies on Bullet through the engine: falling and resting, contact and
// trigger events after the step, drag as per-second damping, kinematic bodies
// moved by code, hidden objects leaving the world, and exact repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "physics/physics.h"
#include "physics/physics_world.h"
#include "test_engine.h"

namespace {

using namespace pm;

// Records the events its object receives, as "begin floor", "enter BallA" ...
struct Probe : Component {
  static constexpr const char* kTypeName = "Probe";
  static void describe(TypeBuilder<Probe>&) {}
  void on_contact_begin(const Contact& c) override { events.push_back("begin " + c.other->name() + "/" + c.other_tag); }
  void on_contact_end(const Contact& c) override { events.push_back("end " + c.other->name()); }
  void on_trigger_enter(const Contact& c) override { events.push_back("enter " + c.other->name()); }
  void on_trigger_exit(const Contact& c) override { events.push_back("exit " + c.other->name()); }
  std::vector<std::string> events;
};

constexpr float kFrame = 1.0f / 60;

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = test::make_engine<Probe>();
    ASSERT_EQ(engine_->load_scene_now("physics_box"), "");
  }
  GameObject& o(std::string_view name) { return *engine_->find_all(name).front(); }
  std::vector<std::string>& events(std::string_view name) { return o(name).get<Probe>()->events; }
  void run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) engine_->run_frame(kFrame);
  }
  std::unique_ptr<Engine> engine_;
};

TEST_F(PhysicsTest, BodiesFallAndRestOnTheFloorWithOneContactBeginOnBothSides) {
  run(3);
  // Ball A rests on the floor; ball B rests on top of it or beside it, never in it.
  EXPECT_NEAR(o("BallA").position().y, 0.25f, 0.02f);
  EXPECT_GT(o("BallB").position().y, 0.2f);
  EXPECT_TRUE(o("BallA").get<RigidBody>()->sleeping() || o("BallA").get<RigidBody>()->velocity().y > -0.05f);
  auto& floor = events("Floor");
  EXPECT_EQ(std::count(floor.begin(), floor.end(), "begin BallA/Untagged"), 1);
  auto& a = events("BallA");
  EXPECT_EQ(std::count(a.begin(), a.end(), "begin Floor/floor"), 1);
  EXPECT_EQ(std::count(a.begin(), a.end(), "end Floor"), 0);
}

TEST_F(PhysicsTest, DragIsPerSecondDamping) {
  // Falling with drag 10 settles at g / 10 ≈ 0.98 units a second.
  run(1);
  EXPECT_NEAR(o("Heavy").get<RigidBody>()->velocity().y, -0.981f, 0.03f);
}

TEST_F(PhysicsTest, TriggerSeesABodyEnterAndLeaveOnce) {
  run(0.6f);  // ball B (from y 3) falls through the zone at y 2.5..3.5
  EXPECT_EQ(events("Zone"), (std::vector<std::string>{"enter BallB", "exit BallB"}));
}

TEST_F(PhysicsTest, KinematicBodyMovedByCodePushesAndItsChildColliderIsPartOfIt) {
  run(2);
  Vec3 before = o("BallA").position();
  // Sweep the pusher (and its arm, 0.5 to the right) through ball A's place.
  GameObject& pusher = o("Pusher");
  pusher.set_position({-2, 0.25f, before.z});
  run(0.1f);
  for (int i = 0; i < 120; ++i) {
    pusher.translate({0.025f, 0, 0});
    engine_->run_frame(kFrame);
  }
  EXPECT_GT(o("BallA").position().x, before.x + 0.5f);
  EXPECT_FALSE(o("Pusher").get<RigidBody>()->sleeping());
}

TEST_F(PhysicsTest, HiddenScenerTakesNoPartAndDynamicSwitchFollowsTheField) {
  o("Floor").set_active(false);
  o("Heavy").get<RigidBody>()->kinematic = true;
  run(1);
  EXPECT_LT(o("BallA").position().y, 0);            // no floor: it falls
  EXPECT_FLOAT_EQ(o("Heavy").position().y, 5);       // kinematic: it stays
  o("Heavy").get<RigidBody>()->kinematic = false;
  run(0.5f);
  EXPECT_LT(o("Heavy").position().y, 5);
}

// Once the world has settled it keeps what it worked out about which
// colliders take part; a change made later (the floor hidden, turned into a
// trigger, or carried under a body) still reaches the next step.
TEST(PhysicsMembership, ChangesAfterTheWorldSettledReachTheNextStep) {
  struct Case {
    const char* what;
    void (*change)(Engine&);
  };
  const Case cases[] = {
      {"floor hidden", [](Engine& e) { e.find("Floor")->set_active(false); }},
      {"floor made a trigger", [](Engine& e) { e.find("Floor")->get<Collider>()->trigger = true; }},
      {"floor's parent hidden",
       [](Engine& e) {
         GameObject* stand = e.create_object("Stand");
         e.find("Floor")->set_parent(stand, true);
         stand->set_active(false);
       }},
      {"floor carried under a falling body", [](Engine& e) { e.find("Floor")->set_parent(e.find("Heavy"), true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto engine = test::make_engine<Probe>();
    ASSERT_EQ(engine->load_scene_now("physics_box"), "");
    for (int i = 0; i < 120; ++i) engine->run_frame(kFrame);
    GameObject& ball = *engine->find("BallA");
    ASSERT_NEAR(ball.position().y, 0.25f, 0.02f) << "resting on the floor";
    c.change(*engine);
    ball.set_position(ball.position() + Vec3{0, 0.01f, 0});  // awake: a body at rest would stay put
    for (int i = 0; i < 60; ++i) engine->run_frame(kFrame);
    EXPECT_LT(ball.position().y, 0) << "nothing holds it up any more";
  }
}

TEST_F(PhysicsTest, InjectedTouchesArriveAtTheNextStepAndEnd) {
  GameObject* body = engine_->create_object("stand-in");
  body->set_tag("kesu");
  engine_->physics().inject_touch(o("Floor"), *body);
  engine_->physics().inject_touch(o("Zone"), *body);
  EXPECT_TRUE(events("Floor").empty());
  engine_->run_frame(kFrame);
  EXPECT_EQ(events("Floor").front(), "begin stand-in/kesu");
  EXPECT_EQ(events("Zone").back(), "enter stand-in");
  engine_->physics().end_touch(o("Zone"), *body);
  engine_->run_frame(kFrame);
  EXPECT_EQ(events("Zone").back(), "exit stand-in");
  EXPECT_EQ(events("Floor").back(), "begin stand-in/kesu");  // still touching the floor
  // The stand-in has no collider: once it is gone its touch ends unheard,
  // never delivered as an object that was freed (ASan's build shows it).
  engine_->remove(*body);
  for (int i = 0; i < 3; ++i) engine_->run_frame(kFrame);
  EXPECT_EQ(events("Floor").back(), "begin stand-in/kesu");
}

std::vector<float> simulate() {
  auto engine = test::make_engine<Probe>();
  EXPECT_EQ(engine->load_scene_now("physics_box"), "");
  for (int i = 0; i < 240; ++i) engine->run_frame(kFrame);
  std::vector<float> out;
  for (GameObject* o : engine->objects()) {
    Vec3 p = o->position();
    out.insert(out.end(), {p.x, p.y, p.z});
  }
  // A second load of the same scene in the same engine plays the same.
  EXPECT_EQ(engine->load_scene_now("physics_box"), "");
  for (int i = 0; i < 240; ++i) engine->run_frame(kFrame);
  std::size_t at = 0;
  for (GameObject* o : engine->objects()) {
    Vec3 p = o->position();
    EXPECT_EQ(std::memcmp(&p, &out[at], sizeof p), 0) << o->name();
    at += 3;
  }
  return out;
}

TEST(PhysicsRepeat, TheSameSceneAndStepsGiveBitIdenticalResults) {
  std::vector<float> a = simulate(), b = simulate();
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

}  // namespace

namespace {

// A bar hinged to a post: its motor holds it against gravity when strong
// enough and gives way when not, whatever the post is made of.
class HingeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = test::make_engine<Probe>();
    ASSERT_EQ(engine_->load_scene_now("physics_hinge"), "");
  }
  GameObject& o(std::string_view name) { return *engine_->find_all(name).front(); }
  HingeJoint& hinge() { return *o("Arm").get<HingeJoint>(); }
  void run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) engine_->run_frame(kFrame);
  }
  std::unique_ptr<Engine> engine_;
};

TEST_F(HingeTest, TheMotorTurnsToItsTargetOnlyWithTorqueToSpare) {
  // The bar's weight pulls with about 5.9 N m at the hinge when level, less as it sags.
  struct Case {
    float torque, target;
    float low, high;  // where the angle ends up
  };
  const Case cases[] = {
      {10, 0, -3, 3},
      {10, 30, 27, 33},
      {10, -20, -23, -17},
      {3, 0, -65, -40},   // too weak: it sags until its weight pulls no harder than the motor
      {0, 0, -81, -60},   // no motor: it hangs free
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("torque " + std::to_string(c.torque) + " target " + std::to_string(c.target));
    SetUp();
    hinge().torque = c.torque;
    hinge().target = c.target;
    run(2);
    EXPECT_GE(hinge().angle(), c.low);
    EXPECT_LE(hinge().angle(), c.high);
    // A positive angle turns the bar's far end up, as a rotation about z would.
    float expected_y = 3 + 1.1f * std::sin(hinge().angle() * 3.14159265f / 180);
    EXPECT_NEAR(o("End").position().y, expected_y, 0.03f);
    EXPECT_NEAR(o("End").position().x, 1.1f * std::cos(hinge().angle() * 3.14159265f / 180), 0.03f);
  }
}

TEST_F(HingeTest, AJointedBodysContactsAreTheBodysItHangsFrom) {
  run(1.5f);
  auto& events = o("Post").get<Probe>()->events;
  EXPECT_EQ(std::count(events.begin(), events.end(), "begin Ball/Untagged"), 1);
  // The post and its own bar never count as touching.
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.find("Arm") != std::string::npos; }), 0);
}

TEST_F(HingeTest, ThePostMadeDynamicKeepsTheHingesAngle) {
  hinge().target = 30;
  run(1);
  ASSERT_NEAR(hinge().angle(), 30, 3);
  // Remade as a dynamic body held in place by its factors: the hinge is made
  // again, with the same zero, and the post stays put.
  o("Post").get<RigidBody>()->kinematic = false;
  run(1);
  EXPECT_NEAR(hinge().angle(), 30, 5);
  EXPECT_TRUE(test::near(o("Post").position(), {0, 3, 0}, 1e-3f));
}

}  // namespace
