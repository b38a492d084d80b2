// The animator: a state graph from scenes/anim_claw.scene driven by its
// parameters, keying child transforms and firing events on the way; scenes
// with a bad animator line refused with the line; unknown parameters logged
// once; the driver's `param` expression.
#include "engine/animator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/runtime.h"
#include "engine/engine.h"
#include "test_engine.h"

namespace {

using namespace pm;
using test::near;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The events' target: records "OP@FRAME"; `on_b` lets a test act inside an event.
struct Cue : Component {
  static constexpr const char* kTypeName = "Cue";
  static void describe(TypeBuilder<Cue>& t) {
    t.op("a", &Cue::a).op("b", &Cue::b).op("c", &Cue::c).op("d", &Cue::d).op("e", &Cue::e);
  }
  void a() { note("a"); }
  void b() {
    note("b");
    if (on_b) on_b();
  }
  void c() { note("c"); }
  void d() { note("d"); }
  void e() { note("e"); }
  void note(const std::string& op) { heard.push_back(op + "@" + std::to_string(engine().frame_count())); }

  std::vector<std::string> heard;
  std::function<void()> on_b;
};

constexpr float kStep = 0.125f;  // a quarter of Open's length in two steps, exact in binary

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = test::make_engine<Cue>();
    ASSERT_EQ(engine_->load_scene_now("anim_claw"), "");
  }
  GameObject& object(std::string_view name) {
    auto all = engine_->find_all(name);
    if (all.size() != 1) throw std::runtime_error("expected one object named " + std::string(name));
    return *all.front();
  }
  Animator& claw() { return *object("Claw").get<Animator>(); }
  Animator& pendulum() { return *object("Pendulum").get<Animator>(); }
  Cue& cue() { return *object("Claw").get<Cue>(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine_->run_frame(kStep);
  }
  // From the start through Open and Close to Wait.
  void to_wait() {
    frames(1);
    claw().set_trigger("go1");
    frames(9);
    ASSERT_EQ(claw().state(), "Wait");
  }
  std::unique_ptr<Engine> engine_;
};

TEST_F(AnimatorTest, ATriggerRunsTheChainKeyingChildrenAlongTheWay) {
  EXPECT_EQ(claw().state(), "");  // entered at the start step
  frames(3);
  EXPECT_EQ(claw().state(), "Idle");
  EXPECT_EQ(claw().parameter("home"), true);  // declared initial value
  claw().set_trigger("go1");
  frames(1);
  EXPECT_EQ(claw().state(), "Open");
  EXPECT_EQ(claw().parameter("go1"), false);  // taken, so consumed
  GameObject& arm = object("ArmA");
  GameObject& tip = object("Tip");
  EXPECT_TRUE(near(arm.local_angles(), {0, 0, 0}));
  EXPECT_TRUE(near(tip.local_position(), {0, -1, 0}));  // before its first key: held
  frames(1);
  EXPECT_TRUE(near(arm.local_angles(), {0, 0, 10}));  // a hinge swing, interpolated in angles
  frames(2);
  EXPECT_TRUE(near(arm.local_angles(), {0, 0, 30}));
  EXPECT_TRUE(near(tip.local_position(), {0, -2, 0}));  // keys sorted by time, not file order
  EXPECT_TRUE(near(arm.local_position(), {-1, 0, 0}));  // only rotation is keyed
  frames(1);                                            // Open ends: Close, entered at its time 0
  EXPECT_EQ(claw().state(), "Close");
  EXPECT_TRUE(near(arm.local_angles(), {0, 0, 40}));
  EXPECT_TRUE(near(tip.local_position(), {0, -3, 0}));  // not keyed in Close: stays
  frames(2);
  EXPECT_TRUE(near(arm.local_angles(), {0, 0, 20}));
  frames(2);
  EXPECT_EQ(claw().state(), "Wait");
  EXPECT_TRUE(near(arm.local_angles(), {0, 0, 0}));
  frames(5);
  EXPECT_EQ(claw().state(), "Wait");  // no length: never ends
  // On entry, and once each as their time is passed.
  EXPECT_THAT(cue().heard, ElementsAre("a@4", "b@6", "c@8"));
}

TEST_F(AnimatorTest, BoolsNegatedBoolsAndZeroLengthStatesPassingThrough) {
  to_wait();
  frames(2);
  EXPECT_EQ(claw().state(), "Wait");
  claw().set_bool("grabbed", true);
  frames(1);
  // Wait -> Lift (its entry event fires) -> Idle at Lift's end, in one frame.
  EXPECT_EQ(claw().state(), "Idle");
  EXPECT_THAT(cue().heard, ElementsAre("a@2", "b@4", "c@6", "d@13"));
  EXPECT_EQ(claw().parameter("grabbed"), true);  // a bool is not consumed

  claw().set_bool("grabbed", false);
  claw().set_trigger("go1");
  frames(9);
  ASSERT_EQ(claw().state(), "Wait");
  claw().set_bool("home", false);
  frames(1);
  EXPECT_EQ(claw().state(), "Idle");
}

TEST_F(AnimatorTest, AnyStateTransitionsAndTriggersKeptUntilTaken) {
  frames(1);
  claw().set_trigger("go1");
  frames(2);
  ASSERT_EQ(claw().state(), "Open");
  claw().set_trigger("stop");
  frames(1);  // Open has not ended, so `any` decides
  EXPECT_EQ(claw().state(), "Halt");
  EXPECT_EQ(claw().parameter("stop"), false);

  claw().set_trigger("stop");
  frames(3);
  EXPECT_EQ(claw().state(), "Halt");  // never from `any` into the state itself...
  EXPECT_EQ(claw().parameter("stop"), true);  // ...so the trigger waits, unconsumed
  claw().set_trigger("go1");
  frames(1);  // Halt -> Idle takes go1; in Idle the waiting stop leads back to Halt
  EXPECT_EQ(claw().state(), "Halt");
  EXPECT_EQ(claw().parameter("go1"), false);
  EXPECT_EQ(claw().parameter("stop"), false);
  claw().reset_trigger("go1");
  EXPECT_EQ(claw().parameter("go1"), false);
}

TEST_F(AnimatorTest, AnEventMaySetParametersAndRemoveObjects) {
  cue().on_b = [&] {
    claw().set_trigger("stop");
    engine_->remove(object("ArmB"));
  };
  frames(1);
  claw().set_trigger("go1");
  frames(3);
  // Events come before transitions: the stop set by b is seen in the same frame.
  EXPECT_EQ(claw().state(), "Halt");
  EXPECT_TRUE(engine_->find_all("Tip").empty());
  // Open keys Tip, which is gone now: it is skipped.
  cue().on_b = nullptr;
  claw().set_trigger("go1");
  frames(1);
  claw().set_trigger("go1");
  frames(5);
  EXPECT_EQ(claw().state(), "Close");
  EXPECT_TRUE(engine_->take_errors().empty());
}

TEST_F(AnimatorTest, ALoopedStateWrapsRefiresItsEventsAndEndsAtALap) {
  GameObject& bob = object("Bob");
  frames(1);
  pendulum().set_bool("swing", true);
  frames(1);
  EXPECT_EQ(pendulum().state(), "Swing");
  EXPECT_TRUE(near(bob.local_angles(), {0, 0, -30}));
  frames(1);
  EXPECT_TRUE(near(bob.local_angles(), {0, 0, 0}));
  frames(3);  // the lap ends: time wraps to 0
  EXPECT_TRUE(near(bob.local_angles(), {0, 0, -30}));
  EXPECT_NEAR(pendulum().state_time(), 0, 1e-6);
  frames(1);  // under way in the second lap: its time-0 event fires
  EXPECT_THAT(cue().heard, ElementsAre("e@2", "e@7"));
  pendulum().set_bool("swing", false);
  frames(2);
  EXPECT_EQ(pendulum().state(), "Swing");  // `end` waits for the lap to finish
  frames(1);
  EXPECT_EQ(pendulum().state(), "Rest");
  frames(4);
  EXPECT_THAT(cue().heard, ElementsAre("e@2", "e@7"));  // the third lap never began
}

TEST_F(AnimatorTest, UnknownParametersAreLoggedOnceAndChangeNothing) {
  frames(1);
  claw().set_bool("nope", true);
  claw().set_trigger("nope");
  claw().reset_trigger("nope");
  claw().set_trigger("other");
  EXPECT_EQ(engine_->log().count("no parameter 'nope'"), 1);
  EXPECT_EQ(engine_->log().count("no parameter 'other'"), 1);
  EXPECT_EQ(claw().parameter("nope"), std::nullopt);
  frames(2);
  EXPECT_EQ(claw().state(), "Idle");
  EXPECT_EQ(claw().parameter("go1"), false);
}

TEST_F(AnimatorTest, TheDriverReadsParameters) {
  std::ostringstream out, err;
  app::Driver driver(*engine_, out, err);
  auto run = [&](const std::string& script) {
    err.str("");
    std::istringstream in(script);
    return driver.run(in, "t.pm");
  };
  claw().set_bool("grabbed", true);
  EXPECT_EQ(run("expect param Claw grabbed true\nexpect param Claw go1 false\n"), app::Driver::kPassed) << err.str();
  EXPECT_EQ(run("print param Claw nope\n"), app::Driver::kScriptError);
  EXPECT_THAT(err.str(), HasSubstr("no parameter 'nope'"));
  EXPECT_EQ(run("print param ArmA go1\n"), app::Driver::kScriptError);
  EXPECT_THAT(err.str(), HasSubstr("object 'ArmA' has no animator"));
}

// ---------------------------------------------------------------- refused lines

class AnimatorLinesTest : public ::testing::Test {
 protected:
  // Builds a scene whose animator has `line` after its declarations; returns the error.
  std::string build(const std::string& line) {
    std::filesystem::create_directories(dir_.path() / "scenes");
    std::ofstream(dir_.path() / "scenes" / "anim_bad.scene", std::ios::binary)
        << "scene anim_bad\n"
           "object Claw\n"
           "  component Cue\n"
           "  component Animator\n"
           "    trigger go1\n"
           "    bool flag\n"
           "    state Idle\n"
           "    state Open 0.5\n"
        << "    " << line << "\n"
        << "  object ArmA\n"
           "object Other\n";
    auto engine = test::make_engine<Cue>(dir_.path());
    return engine->load_scene_now("anim_bad");
  }
  app::TempDir dir_;
};

TEST_F(AnimatorLinesTest, EachKindOfBadLineRefusesTheSceneWithItsLine) {
  struct Case {
    std::string line, error;
  };
  const Case cases[] = {
      {"key Nowhere ArmA 0 rotation 0 0 0", "no state 'Nowhere'"},
      {"key Open Ghost 0 rotation 0 0 0", "no object named 'Ghost'"},
      {"key Open Other 0 position 0 0 0", "object 'Other' is not beneath the animator's object 'Claw'"},
      {"key Open Claw 0 position 0 0 0", "not beneath"},
      {"key Open ArmA x rotation 0 0 0", "'x' is not a number"},
      {"key Open ArmA -0.1 rotation 0 0 0", "before the state begins"},
      {"key Open ArmA 0.6 rotation 0 0 0", "past the state's length"},
      {"key Open ArmA 0 rotation 0 zero 0", "'zero' is not a number"},
      {"key Open ArmA 0 scale 1 1 1", "neither position nor rotation"},
      {"key Open ArmA 0 rotation 0 0", "expects: key STATE"},
      {"event Open 0.1 Cue.nosuch", "has no operation 'nosuch'"},
      {"event Open 0.1 Ghost/Cue.a", "no object named 'Ghost'"},
      {"event Later 0 Cue.a", "no state 'Later'"},
      {"state Idle", "state 'Idle' is declared twice"},
      {"state any", "'any' cannot name a state"},
      {"state Bad -1", "length '-1'"},
      {"state Spin loop", "a looped state needs a length"},
      {"state Spin 0 loop", "a looped state needs a length above 0"},
      {"bool go1", "parameter 'go1' is declared twice"},
      {"trigger end", "'end' cannot name a parameter"},
      {"bool maybe perhaps", "'perhaps' is neither true nor false"},
      {"go Idle Open nope", "no parameter 'nope'"},
      {"go Idle Nowhere go1", "no state 'Nowhere'"},
      {"go Idle any go1", "no state 'any'"},
      {"go Idle Open end", "state 'Idle' has no length"},
      {"go Idle Open !go1", "a trigger is only tested as set"},
      {"go Idle Open", "expects: go FROM TO CONDITION"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string error = build(c.line);
    std::string field = c.line.substr(0, c.line.find(' '));
    EXPECT_THAT(error, HasSubstr("scenes/anim_bad.scene:9: object 'Claw': component 'Animator': field '" + field + "': "));
    EXPECT_THAT(error, HasSubstr(c.error));
  }
  // The same frame, well formed, builds.
  EXPECT_EQ(build("go any Idle flag !flag"), "");
}

}  // namespace
