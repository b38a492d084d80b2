// The engine's frame loop: lifecycle order, scene changes, removal, finding
// objects, delayed calls, routines, guarded component code and transforms.
#include "engine/engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/backends_setup.h"
#include "app/runtime.h"
#include "engine/routine.h"
#include "storage/settings_store.h"
#include "ui/ui.h"
#include "test_engine.h"

namespace {

using namespace pm;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// What the test components did, as "KIND LABEL@FRAME".
std::vector<std::string>& journal() {
  // Built at the first call and shared by all components and routines in the program, so the
  // fixture clears it before each test.
  static std::vector<std::string> entries;
  return entries;
}
// Destructors of components and of routine locals, in the order they ran.
std::vector<std::string>& teardown() {
  static std::vector<std::string> entries;
  return entries;
}

void note(const Engine& engine, const std::string& kind, const std::string& label) {
  // The frame count is 0 until the first frame runs, so "@0" marks what happens while the scene is
  // built and "@1" the first frame.
  journal().push_back(kind + " " + label + "@" + std::to_string(engine.frame_count()));
}

// The kind ends at the first blank: "start first.a@1" gives "start".
std::string kind_of(const std::string& entry) { return entry.substr(0, entry.find(' ')); }
std::string label_of(const std::string& entry) {
  // In "start first.a@1" the blank is at 5 and the last '@' at 13, so 13 - 5 - 1 = 7 characters
  // are taken: "first.a". Labels may hold dots but the frame number is cut off.
  auto space = entry.find(' ');
  return entry.substr(space + 1, entry.rfind('@') - space - 1);
}

// Journal entries of these kinds, in order.
std::vector<std::string> of_kind(std::set<std::string> kinds) {
  std::vector<std::string> out;
  for (const auto& e : journal())
    if (kinds.count(kind_of(e))) out.push_back(e);
  return out;
}
// Journal entries about these labels, in order.
std::vector<std::string> about(std::set<std::string> labels) {
  std::vector<std::string> out;
  for (const auto& e : journal())
    if (labels.count(label_of(e))) out.push_back(e);
  return out;
}

// Records its callbacks; tests hang extra behaviour on the hooks after the scene is built.
struct Probe : Component {
  static constexpr const char* kTypeName = "Probe";
  static void describe(TypeBuilder<Probe>& t) {
    // The label is filled in from the scene file. "hit" is the name under which invoke() finds the
    // operation, so the tests for delayed calls depend on this string.
    t.field("label", &Probe::label).state("updates", &Probe::updates).op("hit", &Probe::hit);
  }
  // Shared by all probes, since awake runs while the scene is being built, before a test could
  // reach any one probe to set a hook on it.
  static inline std::function<void(Probe&)> awake_hook;

  ~Probe() override { teardown().push_back("destroyed " + label); }
  void awake() override {
    note(engine(), "awake", label);
    // Here and in start and update the note comes before the hook, so the journal shows that a
    // callback was reached even when its hook throws.
    if (awake_hook) awake_hook(*this);
  }
  void start() override {
    note(engine(), "start", label);
    if (on_start) on_start(*this);
  }
  void update(float) override {
    ++updates;
    note(engine(), "update", label);
    if (on_update) on_update(*this);
  }
  void hit() { note(engine(), "hit", label); }

  std::string label;
  int updates = 0;
  // Empty hooks are skipped, so a probe without them only records. Being per probe, they can be
  // set only once the scene is loaded.
  std::function<void(Probe&)> on_start, on_update;
};

// Keeps its object alive across scene loads.
struct Keep : Component {
  static constexpr const char* kTypeName = "Keep";
  static void describe(TypeBuilder<Keep>&) {}
  // Done in awake, so the object is already marked before any scene change can be carried out.
  void awake() override { object().keep_across_loads(); }
};

// A component that code adds to an object at run time.
struct Tracer : Component {
  static constexpr const char* kTypeName = "Tracer";
  static void describe(TypeBuilder<Tracer>&) {}
  // The label is fixed because the component is added by type name, with no scene file to give it
  // one.
  void awake() override { note(engine(), "awake", "tracer"); }
  void start() override { note(engine(), "start", "tracer"); }
  void update(float) override { note(engine(), "update", "tracer"); }
};

class EngineTest : public ::testing::Test {
 protected:
  // Each test begins with a new engine, an empty journal and the frame count at 0; tests then load
  // a scene, hang hooks on its probes, run frames and compare the journal.
  void SetUp() override { reset(); }
  void TearDown() override {
    // The engine goes first, while the hook is still set; the hook is static and would otherwise
    // carry over into the next test.
    engine_.reset();
    Probe::awake_hook = nullptr;
  }

  void reset() {
    // The old engine must go before the lists are cleared: destroying its probes adds entries to
    // teardown, which would otherwise show up in the new run.
    engine_.reset();
    journal().clear();
    teardown().clear();
    engine_ = test::make_engine<Probe, Keep, Tracer>(test::kTestResources,
                                                     SettingsStore::open(dir_.path() / "store.sqlite3"));
  }

  Engine& e() { return *engine_; }
  // A failed ASSERT returns from this helper only, so the test itself goes on and fails again at
  // its next lookup.
  void load(const std::string& scene) { ASSERT_EQ(e().load_scene_now(scene), ""); }
  void frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) e().run_frame(dt);
  }
  GameObject& object(std::string_view name) {
    // Hidden objects are found too, which tests need in order to show them. No match or a double
    // match throws, and that fails the test instead of quietly picking one.
    auto all = e().find_all(name);
    if (all.size() != 1) throw std::runtime_error("expected one object named " + std::string(name));
    return *all.front();
  }
  Probe& probe(const std::string& label) {
    // Looks through hidden objects as well, but skips those already asked to go. The reference
    // returned is good only until the probe's object is removed.
    for (GameObject* o : e().objects())
      for (auto& c : o->components())
        if (auto* p = dynamic_cast<Probe*>(c.get()); p && p->label == label && !o->removal_requested()) return *p;
    throw std::runtime_error("no probe " + label);
  }

  // Declared before the engine, so as members the engine is destroyed first and the folder holding
  // its store outlasts it.
  app::TempDir dir_;
  std::unique_ptr<Engine> engine_;

  // Adds a Tracer to a probe's object from inside `when` ("awake", "start" or
  // "update") and runs three frames; returns what went wrong, or "".
  std::string add_component_during(const std::string& when) {
    auto add_tracer = [](Probe& p) { p.engine().add_component(p.object(), "Tracer"); };
    // Awake runs during the load, so this hook must be set before it; the other two need a probe
    // that exists only after it.
    if (when == "awake")
      Probe::awake_hook = [&](Probe& p) {
        if (p.label == "first.a") add_tracer(p);
      };
    if (!e().load_scene_now("lifecycle").empty()) return "lifecycle did not load";
    // Cleared at once, so that the Tracer or a later load does not meet the hook again.
    Probe::awake_hook = nullptr;
    // first.a is the first of two components on its object.
    if (when == "start") probe("first.a").on_start = add_tracer;
    if (when == "update")
      probe("first.a").on_update = [&](Probe& p) {
        // Limited to the first frame; otherwise every frame would add one more Tracer.
        if (p.engine().frame_count() == 1) add_tracer(p);
      };
    frames(3);
    auto traced = about({"tracer"});
    std::string seen;
    for (const auto& entry : traced) seen += " " + entry;
    // The size is tested first, so the entries looked at afterwards exist.
    if (traced.size() < 3 || kind_of(traced[0]) != "awake" || kind_of(traced[1]) != "start" ||
        kind_of(traced[2]) != "update")
      return "tracer:" + seen;
    // Five starts are first.a, first.b, child, last and the tracer. The hidden and inner probes
    // never start, as their objects stay hidden; a component skipped or started twice by the
    // growing list changes the count.
    if (of_kind({"start"}).size() != 5) return "not four probes and the tracer starting once each";
    return "";
  }
};

// ---------------------------------------------------------------- lifecycle

TEST_F(EngineTest, AwakeRunsForEveryComponentAtBuildThenStartBeforeFirstUpdateInFileOrder) {
  load("lifecycle");
  // Every component, hidden ones too, awakes while the scene is built.
  EXPECT_THAT(journal(), ElementsAre("awake first.a@0", "awake first.b@0", "awake child@0", "awake hidden@0",
                                     "awake inner@0", "awake last@0"));
  journal().clear();
  frames(2);
  // All starts of a frame come before its first update, not paired object by object. The probes
  // hidden and inner are missing because they are not shown.
  EXPECT_THAT(journal(), ElementsAre("start first.a@1", "start first.b@1", "start child@1", "start last@1",
                                     "update first.a@1", "update first.b@1", "update child@1", "update last@1",
                                     "update first.a@2", "update first.b@2", "update child@2", "update last@2"));
}

TEST_F(EngineTest, HiddenObjectStartsTheFrameAfterItIsShownAndStartsOnlyOnce) {
  load("lifecycle");
  frames(2);
  // First updates before Hidden in each frame: showing Hidden there must not
  // let Hidden (or its child) update in that frame without having started.
  probe("first.a").on_update = [this](Probe& p) {
    // Hidden is shown in frame 3 while updates are already under way, so both its start and its
    // first update wait for frame 4.
    if (p.engine().frame_count() == 3) object("Hidden").set_active(true);
  };
  frames(2);
  EXPECT_THAT(about({"hidden", "inner"}), ElementsAre("awake hidden@0", "awake inner@0", "start hidden@4",
                                                      "start inner@4", "update hidden@4", "update inner@4"));
  journal().clear();
  object("Hidden").set_active(false);
  frames(1);
  object("Hidden").set_active(true);
  frames(1);
  // Hidden during frame 5, it does nothing there; in frame 6 it updates again without a second
  // start.
  EXPECT_THAT(about({"hidden", "inner"}), ElementsAre("update hidden@6", "update inner@6"));
}

TEST_F(EngineTest, SceneAskedForDuringFrameLoadsAtItsEndAndSurvivorsKeepRunning) {
  load("from");
  frames(1);
  journal().clear();
  std::string scene_during_frame;
  // Load only asks for the change; the probe "later" comes after "old" in the same frame and
  // records which scene is active by then.
  probe("old").on_update = [](Probe& p) { p.object().get<SceneLink>()->load(); };
  probe("later").on_update = [&](Probe& p) { scene_during_frame = p.engine().active_scene(); };
  Ref<GameObject> old(&object("Old"));
  Ref<Probe> later(&probe("later"));
  Ref<Probe> kept_child(&probe("kept.child"));

  frames(1);
  EXPECT_EQ(scene_during_frame, "from") << "the change waits for the end of the frame";
  EXPECT_EQ(e().active_scene(), "to");
  EXPECT_FALSE(old);
  EXPECT_FALSE(later);
  EXPECT_TRUE(kept_child) << "a child of a kept object stays with it";
  // The new scene is built at the end of frame 2, so its awake carries that number, after the last
  // updates of the old scene.
  EXPECT_THAT(journal(), ElementsAre("update kept@2", "update kept.child@2", "update old@2", "update later@2",
                                     "awake new@2"));

  journal().clear();
  frames(1);
  // The kept probes go on updating without a second awake or start, and they come before the
  // objects of the new scene.
  EXPECT_THAT(journal(), ElementsAre("start new@3", "update kept@3", "update kept.child@3", "update new@3"));
  EXPECT_NE(e().find("KeptChild"), nullptr);
  EXPECT_EQ(e().find("Later"), nullptr);
}

TEST_F(EngineTest, RemovalTakesEffectAtEndOfFrameAndTakesChildrenAlong) {
  load("lifecycle");
  frames(1);
  journal().clear();
  Ref<GameObject> first(&object("First")), child(&object("Child"));
  Ref<Probe> child_probe(&probe("child"));
  Ref<Component> first_b(&probe("first.b"));
  bool alive_until_end_of_frame = false;
  probe("last").on_update = [&](Probe& p) {
    // Needed because in frame 3 the reference is empty, and following it would throw.
    if (p.engine().frame_count() != 2) return;
    p.engine().remove(*first);
    // Right after the request the object, its child and both components can still be reached
    // through references, and the child is still attached; only the end of the frame takes them
    // away.
    alive_until_end_of_frame = first && child && child_probe && first_b && first->children().size() == 1;
  };

  frames(1);
  EXPECT_TRUE(alive_until_end_of_frame);
  EXPECT_FALSE(first);
  EXPECT_FALSE(child);
  EXPECT_FALSE(child_probe);
  EXPECT_FALSE(first_b);
  EXPECT_EQ(child_probe.object(), nullptr);
  EXPECT_THAT(e().find_all("Child"), IsEmpty());
  EXPECT_EQ(e().objects().size(), 3u);  // Hidden, Inner, Last

  journal().clear();
  frames(1);
  // Neither first.a, first.b nor child runs again, and the probe that asked for the removal is not
  // disturbed.
  EXPECT_THAT(journal(), ElementsAre("update last@3"));
}

TEST_F(EngineTest, FindSeesShownObjectsOnlyAndFindAllSeesHiddenOnes) {
  load("finding");
  struct Case {
    const char* name;
    const char* found_tag;  // nullptr: find gives nothing
    std::size_t all;
  };
  // Of the two twins only the shown one is found, told apart by its tag. Inner sits in the hidden
  // Box and is not found either, though find_all counts it.
  for (const Case& c : {Case{"Twin", "shown-twin", 2}, Case{"Box", nullptr, 1}, Case{"Inner", nullptr, 1},
                        Case{"Gone", "Untagged", 1}, Case{"Nobody", nullptr, 0}}) {
    SCOPED_TRACE(c.name);
    GameObject* found = e().find(c.name);
    if (c.found_tag) {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->tag(), c.found_tag);
    } else {
      EXPECT_EQ(found, nullptr);
    }
    EXPECT_EQ(e().find_all(c.name).size(), c.all);
  }

  // Asked to go: invisible to both at once, before the end of the frame.
  e().remove(object("Gone"));
  EXPECT_EQ(e().find("Gone"), nullptr);
  EXPECT_THAT(e().find_all("Gone"), IsEmpty());

  object("Box").set_active(true);
  // Showing Box alone is enough for Inner, so an object counts as shown only if everything above
  // it is shown too.
  EXPECT_NE(e().find("Inner"), nullptr);
}

// ---------------------------------------------------------------- delayed calls

TEST_F(EngineTest, InvokeRunsOnceItsDelayOfFrameTimeHasPassedAndNotBefore) {
  load("lifecycle");
  // The delays are asked for out of order on purpose, so the result cannot come from the order of
  // asking.
  Probe& last = probe("last");
  // Frames of 0.25 s end at 0.25, 0.5, 0.75, 1.0.
  for (float delay : {0.5f, 0.0f, 0.3f, 1.0f, 0.25f}) e().invoke(last, "hit", delay);
  // 0.25 is exact in binary, so the sums reach 0.5 and 1.0 without rounding. Delays 0 and 0.25
  // fall due in frame 1, 0.3 and 0.5 in frame 2, none in frame 3, and 1.0 in frame 4.
  frames(4, 0.25f);
  EXPECT_THAT(of_kind({"hit"}), ElementsAre("hit last@1", "hit last@1", "hit last@2", "hit last@2", "hit last@4"));
}

TEST_F(EngineTest, CallsDueInOneFrameRunInDueOrderAndTiesInTheOrderAsked) {
  load("lifecycle");
  // Asked out of due order, across objects, so that running them as asked
  // or by object would show.
  e().invoke(probe("last"), "hit", 0.3f);
  e().invoke(probe("first.a"), "hit", 0.1f);
  e().invoke(probe("child"), "hit", 0.2f);
  e().invoke(probe("child"), "hit", 0.1f);  // due with first.a's, asked after it
  e().invoke(probe("first.b"), "hit", 0.0f);
  // One frame of half a second covers all five delays, so only the sorting decides the order: 0.0,
  // then the two at 0.1, then 0.2 and 0.3.
  frames(1, 0.5f);
  EXPECT_THAT(of_kind({"hit"}),
              ElementsAre("hit first.b@1", "hit first.a@1", "hit child@1", "hit child@1", "hit last@1"));
}

TEST_F(EngineTest, InvokeOnRemovedObjectNeverRuns) {
  load("lifecycle");
  e().invoke(probe("first.a"), "hit", 0.75f);  // due in frame 3, long after First has gone
  e().invoke(probe("child"), "hit", 0.25f);    // due in frame 1, the frame at whose end Child goes
  e().invoke(probe("last"), "hit", 0.25f);     // due in frame 1, but Last stays
  e().remove(object("First"));
  frames(4, 0.25f);
  // Child still exists during frame 1, when its call falls due, so the request to remove it is
  // already enough to drop the call.
  EXPECT_THAT(of_kind({"hit"}), ElementsAre("hit last@1"));
}

TEST_F(EngineTest, InvokeOfUnknownOperationWritesLogLine) {
  load("lifecycle");
  // The name is looked up as text, so a wrong one is not caught when compiling. Two frames show
  // that the call is logged once and then dropped, and that it does not count as an error.
  probe("last").invoke("no_such_op", 0);
  frames(2);
  EXPECT_EQ(e().log().count("no_such_op"), 1);
  EXPECT_THAT(e().take_errors(), IsEmpty());
}

// ---------------------------------------------------------------- routines

Routine three_steps(Engine& engine, std::string name) {
  // The name is taken by value, because the routine keeps its own copy between frames, after the
  // caller's string has gone. The engine is held by reference and must outlive the routine.
  note(engine, "step", name + ".a");
  co_await next_frame();
  note(engine, "step", name + ".b");
  co_await next_frame();
  note(engine, "step", name + ".c");
}

Routine when_ready(Engine& engine, const bool& ready) {
  // The flag is read through the reference at each check, so the test can change it later; it has
  // to live as long as the routine waits.
  co_await wait_until([&ready] { return ready; });
  note(engine, "step", "ready");
}

struct Guard {
  std::string name;
  // Runs when the routine's locals are destroyed, whether it ended by itself or was stopped while
  // waiting.
  ~Guard() { teardown().push_back("routine " + name); }
};

Routine forever(Engine& engine, std::string name) {
  // The loop never ends, so this guard is destroyed only if the engine tears the waiting routine
  // down.
  Guard guard{name};
  for (;;) {
    note(engine, "step", name);
    co_await next_frame();
  }
}

Routine fail_after(int waits) {
  // With 0 waits this is still a coroutine, since co_await stands in its body; the throw then
  // happens during the first run, inside start_routine.
  for (int i = 0; i < waits; ++i) co_await next_frame();
  throw std::runtime_error("routine broke");
}

TEST_F(EngineTest, RoutineRunsAtOnceUpToItsFirstWaitThenOneStepPerFrame) {
  load("lifecycle");
  frames(1);
  Probe& last = probe("last");
  e().start_routine(last, three_steps(e(), "outside"));
  // The first part ran inside start_routine, between frames, and so carries the number of the last
  // finished frame.
  EXPECT_THAT(of_kind({"step"}), ElementsAre("step outside.a@1"));
  // Started from a frame step, a routine also waits for the next frame.
  last.on_update = [](Probe& p) {
    if (p.engine().frame_count() == 2) p.engine().start_routine(p, three_steps(p.engine(), "inside"));
  };
  frames(3);
  // In frame 2 "inside.a" comes before "outside.b": updates run first and waiting routines are
  // resumed after them. The routine begun in that update is not resumed in the same frame, or
  // "inside.b" would be at frame 2.
  EXPECT_THAT(of_kind({"step"}), ElementsAre("step outside.a@1", "step inside.a@2", "step outside.b@2",
                                             "step outside.c@3", "step inside.b@3", "step inside.c@4"));
}

TEST_F(EngineTest, WaitUntilResumesOnFirstFrameItsConditionHolds) {
  load("lifecycle");
  bool ready = false;
  e().start_routine(probe("last"), when_ready(e(), ready));
  frames(3);
  EXPECT_THAT(of_kind({"step"}), IsEmpty());
  // Changed between frames 3 and 4, so frame 4 is the first one that can see it; the two frames
  // after it show that the routine does not run again.
  ready = true;
  frames(3);
  EXPECT_THAT(of_kind({"step"}), ElementsAre("step ready@4"));
}

TEST_F(EngineTest, RoutineStopsForGoodWhenItsOwnersObjectIsRemoved) {
  load("lifecycle");
  e().start_routine(probe("child"), forever(e(), "child"));
  frames(1);
  e().remove(object("First"));  // takes Child, the owner's object, with it
  frames(3);
  // The entry at 0 is the immediate first run. The object goes only at the end of frame 2, yet the
  // routine takes no step in that frame: the request alone stops it.
  EXPECT_THAT(of_kind({"step"}), ElementsAre("step child@0", "step child@1"));
  // The stopped routine is torn down before the component it belongs to, so
  // its locals may still use that component on the way out.
  auto at = [](const std::string& entry) {
    // Gives the position of the first matching entry, or the size of the list when there is none,
    // which is why the next check compares with the size.
    return std::find(teardown().begin(), teardown().end(), entry) - teardown().begin();
  };
  ASSERT_NE(at("routine child"), static_cast<long>(teardown().size()));
  EXPECT_LT(at("routine child"), at("destroyed child"));
}

TEST_F(EngineTest, ExceptionInRoutineIsReportedAndTheFrameGoesOn) {
  load("lifecycle");
  Probe& last = probe("last");

  // The exception is kept for take_errors instead of leaving start_routine, so the code that
  // starts a routine is not interrupted.
  e().start_routine(last, fail_after(0));  // throws before its first wait
  auto errors = e().take_errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr("routine broke"));

  e().start_routine(last, fail_after(1));
  // Started after the failing routine, so it shows that one failure does not keep the others from
  // being resumed in that frame.
  e().start_routine(last, three_steps(e(), "other"));
  // Removal is carried out at the end of the frame, which makes it a sign that the frame ran to
  // its end after the exception.
  e().remove(object("Hidden"));
  frames(1);
  errors = e().take_errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr("routine broke"));
  EXPECT_THAT(of_kind({"step"}), ElementsAre("step other.a@0", "step other.b@1"));
  EXPECT_THAT(e().find_all("Hidden"), IsEmpty()) << "the end of the frame still ran";
  frames(2);
  EXPECT_THAT(e().take_errors(), IsEmpty()) << "a failed routine is not resumed again";
  EXPECT_THAT(of_kind({"step"}), ElementsAre("step other.a@0", "step other.b@1", "step other.c@2"));
}

// ---------------------------------------------------------------- guarded component code

TEST_F(EngineTest, ExceptionInComponentCodeIsReportedAndTheNextComponentStillRuns) {
  load("lifecycle");
  probe("child").on_start = [](Probe&) { throw std::runtime_error("start broke"); };
  Ref<GameObject> unset;
  // The captured reference was never set, so following it throws MissingReference on each update.
  probe("first.a").on_update = [unset](Probe&) { unset->set_active(false); };

  frames(2);
  auto errors = e().take_errors();
  // One error from child's start in frame 1 and one from first.a's update in each of the two
  // frames, in the order they happened.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_THAT(errors[0], HasSubstr("Probe.start"));
  EXPECT_THAT(errors[0], HasSubstr("start broke"));
  EXPECT_THAT(errors[1], HasSubstr("Probe.update"));
  EXPECT_THAT(errors[1], HasSubstr("reference"));
  EXPECT_THAT(errors[2], HasSubstr("Probe.update"));
  // A start that throws still counts as done: child updates in the same frame and is not started
  // again in frame 2. A failing update is called again in the next frame.
  EXPECT_THAT(of_kind({"start", "update"}),
              ElementsAre("start first.a@1", "start first.b@1", "start child@1", "start last@1", "update first.a@1",
                          "update first.b@1", "update child@1", "update last@1", "update first.a@2",
                          "update first.b@2", "update child@2", "update last@2"));
  EXPECT_THAT(e().take_errors(), IsEmpty());
}

// A component added to its own object from inside a callback: it awakes at
// once (and only once) and starts before its first update, whatever step added it.
TEST_F(EngineTest, ComponentAddedFromACallbackAwakesAtOnceAndStartsBeforeItsFirstUpdate) {
  // The child process passes its verdict as the exit code, 0 when the helper returned an empty
  // text; the problem itself goes to its error output.
  for (const char* when : {"awake", "start", "update"}) {
    SCOPED_TRACE(when);
    // In a child process, so that a fault here cannot take the other tests down.
    EXPECT_EXIT(
        {
          std::string problem = add_component_during(when);
          std::fprintf(stderr, "%s\n", problem.c_str());
          std::_Exit(problem.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// The frame passes over objects with nothing left to do (every component
// started, none with an update): one of them given a component later, from
// outside a frame or from another component's update, still runs it.
TEST_F(EngineTest, ComponentAddedLaterToAnObjectWithNothingToDoStartsAndUpdates) {
  for (bool from_update : {false, true}) {
    SCOPED_TRACE(from_update ? "added during an update" : "added between frames");
    // Brings the frame count back to 0 for the second round, so the frame number used below fits
    // both rounds.
    reset();
    load("lifecycle");
    GameObject* plain = e().create_object("Plain");
    // Keep has neither a start nor an update of its own, so the object has nothing left to do once
    // it has been through a frame.
    e().add_component(*plain, "Keep");
    frames(5);
    journal().clear();
    if (from_update)
      probe("first.a").on_update = [&](Probe& p) {
        // Frame 6 is the first of the three frames run below, after the five that let the object
        // fall idle.
        if (p.engine().frame_count() == 6) p.engine().add_component(*plain, "Tracer");
      };
    else
      e().add_component(*plain, "Tracer");
    frames(3);
    const auto traced = about({"tracer"});
    ASSERT_GE(traced.size(), 3u);
    EXPECT_EQ(kind_of(traced[0]), "awake");
    EXPECT_EQ(kind_of(traced[1]), "start");
    EXPECT_EQ(kind_of(traced[2]), "update");
    // Added between frames it awakes, starts in frame 6 and updates in 6, 7 and 8: five entries.
    // Added during frame 6 it starts in 7 and updates in 7 and 8: four.
    EXPECT_EQ(traced.size(), from_update ? 4u : 5u) << "an update a frame once started";
  }
}

// ---------------------------------------------------------------- transforms

using test::near;

TEST_F(EngineTest, WorldPositionGoesThroughParentsScaleThenRotationThenPosition) {
  struct Case {
    const char* name;
    Vec3 parent_position, parent_angles, parent_scale, child_local, world;
  };
  // In the last case (1,1,0) is scaled to (2,3,0), turned a quarter about z to (-3,2,0) and moved
  // to (7,2,0). Another order of the three steps gives a different place.
  const Case cases[] = {
      {"moved parent", {10, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, {11, 2, 3}},
      {"turned about z", {0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}},
      {"turned about y", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 1}, {1, 0, 0}},
      {"scaled per axis", {0, 0, 0}, {0, 0, 0}, {2, 3, 4}, {1, 1, 1}, {2, 3, 4}},
      {"scaled, turned and moved", {10, 0, 0}, {0, 0, 90}, {2, 3, 1}, {1, 1, 0}, {7, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Objects of the same names pile up over the cases, so they are held by pointer and not looked
    // up by name.
    GameObject* parent = e().create_object("Parent");
    GameObject* child = e().create_object("Child");
    parent->set_local_position(c.parent_position);
    parent->set_local_angles(c.parent_angles);
    parent->set_local_scale(c.parent_scale);
    child->set_parent(parent, false);
    child->set_local_position(c.child_local);
    EXPECT_TRUE(near(child->position(), c.world));
    // Setting the world position back gives the same local one.
    child->set_position(c.world);
    // Setting a world position has to undo the parent's position, rotation and scale in reverse
    // order to arrive at the local value.
    EXPECT_TRUE(near(child->local_position(), c.child_local));
  }

  // Two levels: both turned a quarter about z, the top one scaled by 2.
  GameObject* top = e().create_object("Top");
  GameObject* mid = e().create_object("Mid");
  GameObject* leaf = e().create_object("Leaf");
  top->set_local_position({10, 0, 0});
  top->set_local_angles({0, 0, 90});
  top->set_local_scale({2, 2, 2});
  mid->set_parent(top, false);
  mid->set_local_position({1, 0, 0});
  mid->set_local_angles({0, 0, 90});
  leaf->set_parent(mid, false);
  leaf->set_local_position({1, 0, 0});
  // In Mid's parent space the leaf is at (0,1,0) + (1,0,0) = (1,1,0). Top scales that to (2,2,0),
  // turns it to (-2,2,0) and moves it to (8,2,0).
  EXPECT_TRUE(near(leaf->position(), {8, 2, 0}));
  // The two quarter turns add up to a half turn, which takes x to -x.
  EXPECT_TRUE(near(leaf->rotation().rotate({1, 0, 0}), {-1, 0, 0}));
  EXPECT_TRUE(near(leaf->scale(), {2, 2, 2}));
}

TEST_F(EngineTest, SetParentKeepsWorldPlaceOrLocalValuesAsAsked) {
  struct Case {
    bool keep_world;
    Vec3 local, world, turned_x;  // turned_x: where the object's rotation takes (1,0,0)
  };
  // Keeping the world place leaves the object at its own 30 degrees; keeping local values adds the
  // parent's 90 and gives 120.
  const float c30 = std::cos(30 * 3.14159265f / 180), s30 = 0.5f;
  const float c120 = -0.5f, s120 = std::sin(120 * 3.14159265f / 180);
  // Kept in the world, (5,5) less (10,0) is (-5,5); turned back it is (5,5), and halved (2.5,2.5).
  // Kept local, (5,5) doubles to (10,10), turns to (-10,10) and moves to (0,10).
  for (const Case& c : {Case{true, {2.5f, 2.5f, 0}, {5, 5, 0}, {c30, s30, 0}},
                        Case{false, {5, 5, 0}, {0, 10, 0}, {c120, s120, 0}}}) {
    SCOPED_TRACE(c.keep_world ? "keep world" : "keep local");
    GameObject* parent = e().create_object("Parent");
    parent->set_local_position({10, 0, 0});
    parent->set_local_angles({0, 0, 90});
    parent->set_local_scale({2, 2, 2});
    GameObject* o = e().create_object("O");
    o->set_local_position({5, 5, 0});
    o->set_local_angles({0, 0, 30});

    o->set_parent(parent, c.keep_world);
    EXPECT_EQ(o->parent(), parent);
    ASSERT_EQ(parent->children().size(), 1u);
    EXPECT_TRUE(near(o->local_position(), c.local));
    EXPECT_TRUE(near(o->position(), c.world));
    EXPECT_TRUE(near(o->rotation().rotate({1, 0, 0}), c.turned_x));
    // The parent's scale of 2 must be divided out of the local scale to keep the world scale at 1;
    // with local values kept it shows through as 2.
    EXPECT_TRUE(near(o->scale(), c.keep_world ? Vec3{1, 1, 1} : Vec3{2, 2, 2}));

    // Back to the top level, staying in place.
    Vec3 world = o->position();
    o->set_parent(nullptr, true);
    EXPECT_EQ(o->parent(), nullptr);
    EXPECT_THAT(parent->children(), IsEmpty());
    // Without a parent, local and world values are the same, so the local position must now equal
    // the world position read before.
    EXPECT_TRUE(near(o->local_position(), world));
    EXPECT_TRUE(near(o->rotation().rotate({1, 0, 0}), c.turned_x));
  }
}

// ---------------------------------------------------------------- services

TEST(EngineServices, AnEngineWithoutOneOfItsServicesRefusesToStartAndNamesIt) {
  const struct {
    const char* missing;
    void (*drop)(EngineServices&);
  } cases[] = {
      {"services", nullptr},
      {"ad network", [](EngineServices& s) { s.ads = nullptr; }},
      {"accounts", [](EngineServices& s) { s.accounts = nullptr; }},
      {"leaderboard", [](EngineServices& s) { s.leaderboard = nullptr; }},
      {"review flow", [](EngineServices& s) { s.review = nullptr; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    EngineSetup setup;
    setup.resources = test::kTestResources;
    if (c.drop) {
      app::add_backends(setup);
      // The old factory is copied into the capture before the member is replaced, so the new one
      // calls the old and not itself. It builds all services, then clears the one under test.
      setup.services = [all = setup.services, drop = c.drop](Engine& engine, const EngineSetup& given) {
        EngineServices services = all(engine, given);
        drop(services);
        return services;
      };
    }
    try {
      // An empty registry is enough, since the refusal is expected from the constructor itself and
      // no scene is loaded.
      Engine engine(Registry{}, std::move(setup));
      ADD_FAILURE() << "the engine started";
    } catch (const std::invalid_argument& e) {
      // Each service has its own name in the message, so a check that reports the wrong one fails.
      EXPECT_THAT(e.what(), HasSubstr(c.missing));
    }
  }
}

}  // namespace
