// The claw controller and its home zone: stocking the capsules and the scenes
// it refuses, the rig roll of each stage, steering, the start of the drop, the
// contact latch, the lift and the way home, the locks and the home zone's
// signals. The claw rig is tests/data/claw/scenes/claw.part.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "app/runtime.h"
#include "machine/oya.h"
#include "machine/oya2.h"
#include "physics/physics_world.h"
#include "test_engine.h"

namespace {

using namespace pm;
using machine::oya;
using machine::oya2;
using ::testing::HasSubstr;

// The path is joined by string literal concatenation, so PURUMOCHI_TEST_DIR must be defined by the
// build as a quoted literal.
const std::filesystem::path kClawResources = PURUMOCHI_TEST_DIR "/data/claw";
constexpr float kFrame = 1.0f / 60.0f;

// Holds one engine with the two claw components registered. A test loads a scene, drives the claw
// by calling its methods directly, then steps frames and reads objects, tags, sounds and animator
// parameters back.
class ClawTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh(kClawResources); }
  // Runs before the fixture's members are destroyed. RefusedClawScene needs this: its dir_ belongs
  // to the derived class and would otherwise be destroyed while engine_ still existed.
  void TearDown() override { engine_.reset(); }

  // Drops the old engine before building the next, so two never live side by side. References
  // taken earlier through claw() or object() dangle after this call, and a scene must be loaded
  // again.
  void fresh(const std::filesystem::path& resources) {
    engine_.reset();
    engine_ = test::make_engine<oya, oya2>(resources);
  }
  Engine& e() { return *engine_; }

  // Builds `scene` and runs its first frame, so the claw has stocked and started.
  void start(const std::string& scene) {
    // A failed ASSERT here returns from this helper only; the test body that called it still goes
    // on.
    ASSERT_EQ(e().load_scene_now(scene), "");
    e().run_frame(kFrame);
  }
  void frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) e().run_frame(dt);
  }

  // Dereferenced unchecked, so a scene holding the component must already be loaded.
  oya& claw() { return *e().find_component<oya>(); }
  oya2& zone() { return *e().find_component<oya2>(); }
  // Throws instead of returning null, so a wrong name ends the test with that name in the message.
  // It is meant for shown objects; tests that hide one reach it through the claw's own references
  // instead.
  GameObject& object(std::string_view name) {
    GameObject* o = e().find(name);
    if (!o) throw std::runtime_error("no shown object " + std::string(name));
    return *o;
  }
  // An unknown parameter gives an empty optional, which equals neither true nor false, so a
  // misspelt name fails both kinds of expectation.
  std::optional<bool> param(std::string_view name) { return claw().uwa2->parameter(name); }
  bool playing(std::string_view source) { return object(source).get<AudioSource>()->is_playing(); }

  // How many of ball1..ballN carry each tag.
  std::map<std::string, int> tags(int capsules) {
    // Tags that no capsule carries get no entry, so comparing the whole map also catches an
    // unexpected tag, not just a wrong count.
    std::map<std::string, int> out;
    for (int i = 1; i <= capsules; ++i) ++out[object("ball" + std::to_string(i)).tag()];
    return out;
  }

  // A body tagged `tag` starts touching `target` and the physics step delivers it.
  GameObject& touch(GameObject& target, const std::string& tag) {
    // The body stays in contact after this returns. Keep the returned reference if the test later
    // needs untouch() to end that same contact. The single frame that delivers the touch also
    // advances the claw by 1/60 s.
    GameObject* body = e().create_object("toucher " + tag);
    body->set_tag(tag);
    e().physics().inject_touch(target, *body);
    frames(1);
    return *body;
  }
  void untouch(GameObject& target, GameObject& body) {
    e().physics().end_touch(target, body);
    frames(1);
  }

  std::unique_ptr<Engine> engine_;
};

// ---------------------------------------------------------------- stocking

TEST_F(ClawTest, CapsuleMachinesDealThirtyFiveRanksOntoSeventyTwoCapsules) {
  for (const char* scene : {"stage1_n", "stage5_n"}) {
    SCOPED_TRACE(scene);
    fresh(kClawResources);
    start(scene);
    // The capsules were authored tagged "E": every one was blanked first.
    EXPECT_EQ(tags(72), (std::map<std::string, int>{
                            {"hazure", 37}, {"E", 19}, {"D", 9}, {"C", 3}, {"B", 2}, {"A", 1}, {"S", 1}}));
    // The array is indexed by capsule number, not from zero: slot 37 holds ball37.
    EXPECT_EQ(claw().array[37].get(), &object("ball37"));
    EXPECT_GE(claw().suuji, 1);
    EXPECT_LE(claw().suuji, 72);
  }
}

// Dealing happens on the first frame, so the numbers are queued between loading and that frame,
// which start() would not allow. The first 5 ranks ball5, the second 5 is thrown away, and 6 ranks
// ball6. The total of 19 E's shows that the repeat cost no rank.
TEST_F(ClawTest, ADrawOfATakenCapsuleIsRepeatedWithoutCounting) {
  ASSERT_EQ(e().load_scene_now("stage1_n"), "");
  for (int n : {5, 5, 6}) e().random().force(n);
  frames(1);
  EXPECT_EQ(object("ball5").tag(), "E");
  EXPECT_EQ(object("ball6").tag(), "E");
  EXPECT_EQ(tags(72)["E"], 19);
  EXPECT_EQ(e().random().take_error(), "");
}

// The S goes to ball1 without a draw, and the other 29 ranks are drawn among 1 to 40. With 42
// capsules that leaves 12 blanks, and ball41 and ball42 are always two of them.
TEST_F(ClawTest, StageTwoGivesBallOneTheSAndNeverDrawsBeyondForty) {
  ASSERT_EQ(e().load_scene_now("stage2_n"), "");
  // 41 is out of the draw's range (it falls back to 1, taken by the S); 40 is
  // drawn, then drawn again and 1 with it, both repeated until 39.
  for (int n : {41, 40, 40, 1, 39}) e().random().force(n);
  frames(1);
  // The out-of-range 41 is reported here on purpose; the other four numbers are within range and
  // add no error of their own.
  EXPECT_THAT(e().random().take_error(), HasSubstr("queued number 41 is outside the draw's range 1 to 40"));
  EXPECT_EQ(object("ball1").tag(), "S");
  EXPECT_EQ(object("ball40").tag(), "E");
  EXPECT_EQ(object("ball39").tag(), "E");
  EXPECT_EQ(object("ball41").tag(), "hazure");
  EXPECT_EQ(object("ball42").tag(), "hazure");
  EXPECT_EQ(tags(42), (std::map<std::string, int>{
                          {"hazure", 12}, {"E", 14}, {"D", 9}, {"C", 3}, {"B", 2}, {"A", 1}, {"S", 1}}));
}

TEST_F(ClawTest, PrizeMachinesAndOtherScenesDrawNothingAtStart) {
  for (const char* scene : {"stage3_n", "stage4_n", "workshop"}) {
    SCOPED_TRACE(scene);
    fresh(kClawResources);
    start(scene);
    EXPECT_EQ(e().random().draws(), 0u);
    EXPECT_EQ(claw().suuji, 0);
  }
}

// With 40 of 72 capsules hidden, 32 ranks find a place and 3 do not. Dealing must give up at the
// first rank without a blank capsule, since repeating draws of taken capsules would go on for
// ever; hence exactly one such message in the log.
TEST_F(ClawTest, DealingStopsWhenNoBlankCapsuleIsLeft) {
  ASSERT_EQ(e().load_scene_now("stage1_n"), "");
  // Hidden after the scene was accepted: only 32 capsules can be found for 35 ranks.
  for (int i = 1; i <= 40; ++i) object("ball" + std::to_string(i)).set_active(false);
  frames(1);
  EXPECT_GE(e().log().count("capsule 'ball1' is not in the scene"), 1);
  EXPECT_EQ(e().log().count("no blank capsule left for rank"), 1);
  int ranked = 0;
  for (int i = 41; i <= 72; ++i) ranked += object("ball" + std::to_string(i)).tag() != "hazure";
  EXPECT_EQ(ranked, 32);
  // Both conditions are logged without being raised as engine errors.
  EXPECT_TRUE(e().take_errors().empty());
}

// Scenes written into a temporary resource tree, from the fixture rig with one change.
class RefusedClawScene : public ClawTest {
 protected:
  // Replaces the base SetUp, so the engine reads from the temporary tree. The rig is read in
  // binary to keep its line breaks as they are, because build() searches it for exact text that
  // spans lines.
  void SetUp() override {
    std::filesystem::create_directories(dir_.path() / "scenes");
    std::ifstream in(kClawResources / "scenes" / "claw.part", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    rig_ = text.str();
    fresh(dir_.path());
  }
  // A scene `name` of the rig with `from` replaced by `to`, and capsules 1..count but `left_out`.
  std::string build(const std::string& name, int count, int left_out, const std::string& from = "",
                    const std::string& to = "", const std::string& capsule_lines = "") {
    // Works on a copy, so rig_ stays whole for the next case.
    std::string rig = rig_;
    if (!from.empty()) {
      auto at = rig.find(from);
      // If the text to replace is not in the rig, the test fails here instead of quietly loading
      // an unchanged scene.
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) rig.replace(at, from.size(), to);
    }
    std::string text = "scene " + name + "\n" + rig;
    // Counting starts at 1, so a left_out of 0 leaves no capsule out. The extra capsule_lines go
    // under ball1 only.
    for (int i = 1; i <= count; ++i)
      if (i != left_out) text += "object ball" + std::to_string(i) + "\n" + (i == 1 ? capsule_lines : "");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the scene is loaded. A second case with the same scene name overwrites the file.
    std::ofstream(dir_.path() / "scenes" / (name + ".scene"), std::ios::binary) << text;
    return e().load_scene_now(name);
  }

  app::TempDir dir_;
  std::string rig_;
};

TEST_F(RefusedClawScene, MissingCapsuleOrReferenceRefusesTheScene) {
  struct Case {
    std::string scene;
    int count, left_out;
    std::string from, to, capsule_lines, error;
  };
  // Each case breaks one thing only. stage3_n gets no capsules at all, because prize machines deal
  // no ranks and the check under test there is the one on the claw body.
  const Case cases[] = {
      {"stage1_n", 72, 37, "", "", "", "capsule 'ball37' is missing: stage 1 deals ranks onto ball1 to ball72"},
      {"stage2_n", 42, 42, "", "", "", "capsule 'ball42' is missing: stage 2 deals ranks onto ball1 to ball42"},
      {"stage5_n", 72, 0, "", "", "  active false\n",
       "capsule 'ball1' is hidden: stage 5 deals ranks onto ball1 to ball72"},
      {"stage1_n", 72, 0, "      sen Cable\n", "", "", "references not set: sen"},
      {"stage3_n", 0, 0, "    component RigidBody\n      kinematic true\n      use_gravity false\n", "", "",
       "the claw body 'Claw' (uwa) has no RigidBody"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    fresh(dir_.path());
    std::string error = build(c.scene, c.count, c.left_out, c.from, c.to, c.capsule_lines);
    EXPECT_THAT(error, HasSubstr("component 'oya': " + c.error));
    EXPECT_EQ(e().active_scene(), "");
  }
  // Scenes that are not machines deal nothing and need no capsules.
  fresh(dir_.path());
  EXPECT_EQ(build("workshop", 0, 0), "");
}

// ---------------------------------------------------------------- rig roll

TEST_F(ClawTest, RightPressDrawsTheRigValueOfTheStage) {
  struct Case {
    const char* scene;
    int yarase;
    int forced;
    int value, yarase_after;
  };
  // In stages 3 and 4 the size of yarase matters. At 8, a draw of 1 clears it in stage 4 but
  // leaves it alone in stage 3; at 7, the same draw in stage 4 leaves it at 7.
  const Case cases[] = {
      {"stage1_n", 0, 0, 0, 0},  {"stage1_n", 0, 2, 2, 0},  {"stage2_n", 0, 1, 1, 0},  {"stage2_n", 0, 7, 7, 0},
      {"stage3_n", 7, 49, 49, 7}, {"stage3_n", 8, 1, 1, 8}, {"stage3_n", 20, 9, 9, 20},
      {"stage4_n", 7, 1, 1, 7},  {"stage4_n", 8, 1, 1, 0},  {"stage4_n", 8, 9, 9, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " yarase " + std::to_string(c.yarase) + " draw " + std::to_string(c.forced));
    fresh(kClawResources);
    start(c.scene);
    claw().yarase = c.yarase;
    e().random().force(c.forced);
    claw().migid();
    EXPECT_EQ(e().random().take_error(), "");
    EXPECT_EQ(oya::atarikana(e()), c.value);
    EXPECT_EQ(claw().yarase, c.yarase_after);
  }
}

// Probes one number below and one above each range and reads the bounds from the error text.
// Stages 3 and 4 draw from 1 to 49 at a low yarase, but from 1 to 9 once it reaches 8.
TEST_F(ClawTest, RigDrawsStayWithinEachStagesRange) {
  struct Case {
    const char* scene;
    int yarase, lo, hi;
  };
  const Case cases[] = {{"stage1_n", 0, 0, 2}, {"stage2_n", 0, 1, 7}, {"stage3_n", 7, 1, 49},
                        {"stage3_n", 8, 1, 9}, {"stage4_n", 0, 1, 49}, {"stage4_n", 9, 1, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " yarase " + std::to_string(c.yarase));
    fresh(kClawResources);
    start(c.scene);
    for (int outside : {c.lo - 1, c.hi + 1}) {
      // Set again for each probe because a roll can clear it. In stage 4 at 9, if the refused 0
      // came out as a 1, yarase would drop to 0 and the next roll would use 1 to 49, where 10 is
      // allowed.
      claw().yarase = c.yarase;
      e().random().force(outside);
      claw().migid();
      EXPECT_THAT(e().random().take_error(), HasSubstr(std::to_string(outside) + " is outside the draw's range " +
                                                             std::to_string(c.lo) + " to " + std::to_string(c.hi)));
    }
  }
}

TEST_F(ClawTest, StageFiveIsAlwaysFairAndOtherScenesKeepTheValue) {
  start("stage5_n");
  // atarikana() hands out a reference to a value kept per engine rather than per claw, so a test
  // can write it directly.
  oya::atarikana(e()) = 6;
  // Dealing the capsules has already used draws in this scene, so the count is compared with this
  // one and not with zero.
  auto before = e().random().draws();
  claw().migid();
  EXPECT_EQ(oya::atarikana(e()), 1);
  EXPECT_EQ(e().random().draws(), before);

  fresh(kClawResources);
  start("workshop");
  oya::atarikana(e()) = 6;  // left by another machine
  claw().migid();
  EXPECT_EQ(oya::atarikana(e()), 6);
  EXPECT_EQ(e().random().draws(), 0u);
  EXPECT_TRUE(claw().migie);
  EXPECT_TRUE(playing("Travel"));
}

// ---------------------------------------------------------------- steering

TEST_F(ClawTest, RightMovesClawAndCableUntilPastTheLimitWhileTheSoundPlaysOn) {
  // The workshop scene deals no capsules and draws no rig value, so only the steering is at work.
  // Right lowers x by one unit a second: three frames of 0.1 s take the claw from 1.8 to 1.5.
  start("workshop");
  GameObject& body = object("Claw");
  GameObject& cable = object("Cable");
  claw().migid();
  frames(3, 0.1f);
  EXPECT_TRUE(test::near(body.position(), {1.5f, 7.815f, 1.8f}));
  EXPECT_TRUE(test::near(cable.position(), {1.5f, 9.366f, 1.8f}));

  // The test comes before the step: from -1.75 one more step lands at -1.85.
  body.set_position({-1.75f, 7.815f, 1.8f});
  cable.set_position({-1.75f, 9.366f, 1.8f});
  // Three frames but one step: -1.75 is still short of the limit, -1.85 is past it, so the last
  // two frames move nothing.
  frames(3, 0.1f);
  EXPECT_TRUE(test::near(body.position(), {-1.85f, 7.815f, 1.8f}));
  EXPECT_TRUE(test::near(cable.position(), {-1.85f, 9.366f, 1.8f}));
  EXPECT_TRUE(playing("Travel"));

  claw().migiu();
  EXPECT_FALSE(playing("Travel"));
  EXPECT_FALSE(claw().migie);
}

TEST_F(ClawTest, BothButtonsHeldStepBothAxesEachAgainstItsOwnLimit) {
  start("workshop");
  GameObject& body = object("Claw");
  // Only the claw is moved, not the cable. The cable then shows that it takes the claw's steps and
  // stops with it, although its own x is nowhere near the limit.
  body.set_position({-1.75f, 7.815f, 1.0f});
  claw().migid();
  claw().okud();
  frames(2, 0.1f);
  EXPECT_TRUE(test::near(body.position(), {-1.85f, 7.815f, 0.8f}));
  EXPECT_TRUE(test::near(object("Cable").position(), {1.7f, 9.366f, 1.6f}));  // x stepped once
  // Now z is the axis near its limit: x takes both steps to -0.2, while z takes one, from -1.79 to
  // -1.89.
  body.set_position({0, 7.815f, -1.79f});
  frames(2, 0.1f);
  EXPECT_TRUE(test::near(body.position(), {-0.2f, 7.815f, -1.89f}));
}

// ---------------------------------------------------------------- the drop

TEST_F(ClawTest, ReleasingBackStartsTheDropWhereTheClawIs) {
  start("workshop");
  claw().okud();
  EXPECT_TRUE(playing("Travel"));
  EXPECT_TRUE(claw().okue);
  frames(2, 0.1f);
  claw().okuu();
  EXPECT_FALSE(playing("Travel"));
  EXPECT_FALSE(claw().okue);
  EXPECT_EQ(param("go1"), true);
  // No right move: the drop starts at the home x, in world space.
  EXPECT_TRUE(test::near(claw().p, {1.8f, 7.815f, 1.6f}));
  EXPECT_TRUE(object("Hako").shown());
  // yarase goes up by one with each release of back, and the second okuu() below counts even
  // though back was not pressed again.
  EXPECT_EQ(claw().yarase, 1);
  frames(2, 0.1f);
  EXPECT_TRUE(test::near(object("Claw").position(), {1.8f, 7.815f, 1.6f}));  // back released: no more steps
  claw().okuu();
  EXPECT_EQ(claw().yarase, 2);
}

TEST_F(ClawTest, FirstContactOtherThanAWallSetsGo2OnceUntilHome) {
  start("workshop");
  GameObject& body = object("Claw");
  touch(body, "kabe");
  EXPECT_EQ(param("go2"), false);
  EXPECT_FALSE(claw().itido);
  touch(body, "E");
  EXPECT_EQ(param("go2"), true);
  EXPECT_TRUE(claw().itido);
  // modosu() clears go2 but does not rearm the latch, so the next contact leaves go2 false. The
  // latch is released when the claw gets home, as the lift test checks.
  claw().modosu();
  touch(body, "hazure");
  EXPECT_EQ(param("go2"), false);
}

// ---------------------------------------------------------------- lift and home

TEST_F(ClawTest, LiftReturnsToTheDropPointThenGoesHome) {
  struct Case {
    int rig_at_lift, rig_at_end;
    bool hazure;
  };
  // The rig value is read when the lift ends, not when it starts.
  for (Case c : {Case{0, 0, false}, Case{2, 1, false}, Case{1, 2, true}}) {
    SCOPED_TRACE("rig " + std::to_string(c.rig_at_lift) + " then " + std::to_string(c.rig_at_end));
    fresh(kClawResources);
    start("workshop");
    GameObject& body = object("Claw");
    body.set_position({0.3f, 7.815f, 0.4f});
    claw().okuu();
    // Copied, so the comparison at the end of the lift does not depend on what p holds by then.
    const Vec3 drop = claw().p;

    // The animation lowers the claw, hands it to physics and grabs.
    body.set_position({0.5f, 3, 0.2f});
    body.set_local_angles({20, 0, 10});
    claw().orosu();
    claw().douga2();
    RigidBody& rb = *claw().rb;
    EXPECT_FALSE(rb.kinematic);
    EXPECT_EQ(rb.drag, 10);
    EXPECT_EQ(rb.angular_drag, 10);
    // Set by hand since nothing was touched here; otherwise the check that it is false at home
    // would prove nothing.
    claw().itido = true;

    oya::atarikana(e()) = c.rig_at_lift;
    claw().ugoku();
    EXPECT_TRUE(rb.kinematic);
    EXPECT_EQ(rb.drag, 3);
    EXPECT_EQ(rb.angular_drag, 3);
    frames(90);  // 1.5 s: upright again
    // Compares a rotated vector instead of the quaternions themselves, because q and -q are the
    // same rotation.
    EXPECT_TRUE(test::near(Quat::from_euler({0, 0, 0}).rotate({1, 2, 3}), body.rotation().rotate({1, 2, 3}), 1e-3f));
    // Changed halfway through the 3 s lift, so a value read at the start would give the wrong
    // hazure in the last case.
    oya::atarikana(e()) = c.rig_at_end;
    frames(90);  // 3 s: back at the drop point, the lift's end
    EXPECT_TRUE(test::near(body.position(), drop));
    EXPECT_FALSE(playing("UpDown"));
    EXPECT_TRUE(playing("Travel"));
    EXPECT_FALSE(claw().hako->active_self());
    EXPECT_EQ(param("hazure"), c.hazure);
    EXPECT_EQ(param("go4"), false);

    frames(300);  // 5 s: home
    // The home constants are local positions, unlike the drop point above, which is in world
    // space.
    EXPECT_TRUE(test::near(body.local_position(), oya::kClawHome));
    EXPECT_TRUE(test::near(object("Cable").local_position(), oya::kCableHome));
    EXPECT_EQ(param("go4"), true);
    EXPECT_EQ(param("go9"), true);
    EXPECT_FALSE(claw().itido);
    EXPECT_TRUE(e().take_errors().empty());
  }
}

// ---------------------------------------------------------------- locks and parameters

TEST_F(ClawTest, LockOperationsSwitchTheTwoCovers) {
  start("workshop");
  // Taken through the claw's references, since the covers are hidden during parts of this test.
  GameObject& lock1 = *claw().lock1;
  GameObject& lock2 = *claw().lock2;
  EXPECT_FALSE(lock1.active_self());
  EXPECT_TRUE(lock2.active_self());
  struct Case {
    void (oya::*op)();
    bool lock1, lock2;
  };
  // The order matters: the covers start as off and on, and each operation changes at least one of
  // them, so none can pass by doing nothing.
  for (Case c : {Case{&oya::locked, true, false}, Case{&oya::locked2, true, true}, Case{&oya::locked3, false, true}}) {
    (claw().*c.op)();
    EXPECT_EQ(lock1.active_self(), c.lock1);
    EXPECT_EQ(lock2.active_self(), c.lock2);
  }
}

TEST_F(ClawTest, ModosuClearsEveryParameterTheClawSets) {
  start("workshop");
  Animator& anim = *claw().uwa2;
  claw().okuu();  // go1
  claw().locked4();
  EXPECT_EQ(param("last"), true);
  // The remaining parameters are raised directly, so that each one has something to clear.
  for (const char* name : {"go2", "go4", "go9", "deta", "okaeri", "hazure"}) anim.set_bool(name, true);
  claw().modosu();
  for (const char* name : {"go1", "go2", "go4", "go9", "last", "deta", "okaeri", "hazure"})
    EXPECT_EQ(param(name), false) << name;
}

// ---------------------------------------------------------------- home zone

TEST_F(ClawTest, HomeZoneSignalsReturnAfterTheFirstEntryAndARiggedDeparture) {
  // The first entry only marks the zone as entered. After that an entry sets okaeri, while leaving
  // sets deta with a rig value of 2 but not with 0.
  start("workshop");
  GameObject& home = object("HomeZone");
  GameObject& arrival = touch(home, "Untagged");  // the claw settling in at scene start
  EXPECT_EQ(param("okaeri"), false);
  EXPECT_TRUE(zone().first);
  untouch(home, arrival);
  EXPECT_EQ(param("deta"), false);  // rig value 0

  oya::atarikana(e()) = 2;
  GameObject& back = touch(home, "Untagged");
  EXPECT_EQ(param("okaeri"), true);
  untouch(home, back);
  EXPECT_EQ(param("deta"), true);
}

TEST_F(ClawTest, HomeZoneSetToEnteredSignalsTheVeryFirstEntry) {
  start("workshop");
  // With the mark already set, the entry that would have been swallowed as the first one signals
  // at once.
  zone().first = true;
  touch(object("HomeZone"), "Untagged");
  EXPECT_EQ(param("okaeri"), true);
}

}  // namespace
