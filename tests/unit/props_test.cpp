// The machine scene's props: turning the view, the wide-screen camera and the
// layout position it measures, the claw's line, riding a platform and the way
// out to the lobby. Fixtures: tests/data/claw/scenes/props*.scene.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/runtime.h"
#include "machine/Line.h"
#include "machine/SABUN.h"
#include "machine/aaaa.h"
#include "machine/no.h"
#include "machine/oya.h"
#include "machine/run.h"
#include "machine/un.h"
#include "physics/physics_world.h"
#include "render/render_model.h"
#include "ui/ui_layout.h"
#include "test_engine.h"

namespace {

using namespace pm;
using namespace pm::machine;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Each test loads a small scene into an engine that knows just the components under test, acts
// through their methods, the canvas size or injected touches, and then steps frames and reads
// positions, angles or log lines. Most effects show only after a frame, so the number and length
// of the frames are part of what is checked. Tests that loop over cases make a new engine for
// each, or set every input again, so that one case does not lean on another.
const std::filesystem::path kClawResources = PURUMOCHI_TEST_DIR "/data/claw";
constexpr float kFrame = 1.0f / 60.0f;

class PropsTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh(kClawResources); }

  void fresh(const std::filesystem::path& resources) {
    // Destroys the old engine before the new one is built, so two never live at once. References
    // taken from object() or the() are dead after this and must be fetched again.
    engine_.reset();
    engine_ = test::make_engine<no, un, SABUN, Line, aaaa, run>(resources);
  }
  Engine& e() { return *engine_; }
  // Loads the scene and runs one frame, so the components have had their first turn when the test
  // goes on. A failed load returns from this helper only, not from the test that called it.
  void start(const std::string& scene = "props") {
    ASSERT_EQ(e().load_scene_now(scene), "");
    e().run_frame(kFrame);
  }
  void frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) e().run_frame(dt);
  }
  GameObject& object(std::string_view name) {
    GameObject* o = e().find(name);
    // Thrown, because a function returning a reference cannot use ASSERT; GoogleTest reports the
    // exception as a failure of the test.
    if (!o) throw std::runtime_error("no shown object " + std::string(name));
    return *o;
  }
  template <class T>
  T& the() {
    // The scene must hold a T: the result is used without a null check.
    return *e().find_component<T>();
  }

  std::unique_ptr<Engine> engine_;
};

// ---------------------------------------------------------------- view

TEST_F(PropsTest, HeldTurnButtonsTurnTheViewAFrameBehind) {
  start();
  no& view = the<no>();
  un& buttons = the<un>();
  GameObject& pivot = object("Pivot");
  EXPECT_TRUE(test::near(view.taiyo, {10, 30, 5}));  // the authored start rotation
  EXPECT_FALSE(view.ok);

  buttons.kaim();
  frames(6, 0.1f);  // 0.6 s at 150 degrees a second
  EXPECT_TRUE(test::near(view.taiyo, {10, -60, 5}, 1e-3f));
  // The pivot takes the angle from before the frame's own turn of 150 * 0.1 = 15 degrees, so it
  // stands at -45 when taiyo has reached -60. The frames after the release let it catch up.
  EXPECT_TRUE(test::near(pivot.local_angles(), {10, -45, 5}, 1e-3f));
  buttons.kaan();
  frames(2, 0.1f);
  EXPECT_TRUE(test::near(pivot.local_angles(), {10, -60, 5}, 1e-3f));

  // Both held cancel out; the positive one alone turns back.
  buttons.kaim();
  buttons.kaim2();
  frames(3, 0.1f);
  EXPECT_TRUE(test::near(view.taiyo, {10, -60, 5}, 1e-3f));
  // Only the positive button is held now: two frames of 15 degrees bring -60 up to -30.
  buttons.kaan();
  frames(2, 0.1f);
  EXPECT_TRUE(test::near(view.taiyo, {10, -30, 5}, 1e-3f));
  buttons.kaan2();

  // Never wrapped: 3 s more of the negative turn goes below -360.
  buttons.kaim();
  frames(30, 0.1f);
  // 30 frames of 15 degrees take 450 from -30. The wider tolerance allows for rounding over that
  // many additions.
  EXPECT_NEAR(view.taiyo.y, -480, 1e-2f);
}

TEST_F(PropsTest, SnapsSetAllThreeAnglesAndAHeldTurnGoesOnFromThere) {
  struct Case {
    void (un::*button)();
    void (no::*op)();
    Vec3 angles;
  };
  // Each snap is tried through the button's method and by a direct call, and both must give the
  // same result.
  for (Case c : {Case{&un::yoko, &no::migi, {0, -90, 0}}, Case{&un::syou, &no::syoumen, {0, 0, 0}}}) {
    for (bool through_button : {true, false}) {
      fresh(kClawResources);
      start();
      no& view = the<no>();
      // Held and not released, so the turn is still going on when the snap comes.
      the<un>().kaim();
      frames(1, 0.1f);
      if (through_button)
        (the<un>().*c.button)();
      else
        (view.*c.op)();
      frames(1, 0.1f);
      EXPECT_TRUE(test::near(object("Pivot").local_angles(), c.angles));  // the tilt about x and z is gone
      // The pivot got the snapped angles first, then the held turn took another 15 degrees: -90
      // becomes -105, and 0 becomes -15.
      EXPECT_TRUE(test::near(view.taiyo, c.angles - Vec3{0, 15, 0}, 1e-3f));
    }
  }
}

// ---------------------------------------------------------------- wide screen

TEST_F(PropsTest, LaidOutLocalPositionFollowsAnchorsAndTheCanvas) {
  start();
  struct Case {
    const char* object;
    Vec2 canvas;
    Vec2 want;
  };
  // The marks keep their distance from the canvas sides, so each moves by half of any added width:
  // 80 more takes -10 to -50. They are therefore 20 apart at a width of 720 and 30 apart at 730.
  // FrameTip stays 25 short of the full width, at half the height.
  const Case cases[] = {
      {"LeftMark", {720, 1280}, {-10, 0}},
      {"RightMark", {720, 1280}, {10, 0}},
      {"LeftMark", {800, 1280}, {-50, 0}},
      {"RightMark", {800, 1280}, {50, 0}},
      // Inside a parent that stretches over the canvas less 20, pivot at its corner.
      {"FrameTip", {720, 1280}, {695, 640}},
      {"FrameTip", {800, 1000}, {775, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.object) + " on " + std::to_string(c.canvas.x));
    e().set_canvas_size(c.canvas);
    auto got = laid_out_local_position(e(), object(c.object));
    ASSERT_TRUE(got.has_value());
    EXPECT_NEAR(got->x, c.want.x, 1e-3f);
    EXPECT_NEAR(got->y, c.want.y, 1e-3f);
  }
  // An object without a laid-out position gives an empty result, not zero.
  EXPECT_FALSE(laid_out_local_position(e(), object("End1")).has_value());
}

TEST_F(PropsTest, WideCanvasWidensTheViewOnceAndForAll) {
  start();
  Camera& cam = *the<SABUN>().cam;
  EXPECT_EQ(&cam, object("MainCamera").get<Camera>());
  frames(2);
  EXPECT_EQ(cam.field_of_view, 60);  // 20 apart
  // The limit itself counts as wide.
  e().set_canvas_size({730, 1280});  // exactly 30 apart
  frames(1);
  EXPECT_EQ(cam.field_of_view, 86);
  // Put back by hand before the canvas narrows, so that a further write of 86 would show.
  cam.field_of_view = 60;
  e().set_canvas_size({720, 1280});
  frames(2);
  EXPECT_EQ(cam.field_of_view, 60);  // closer again: nothing sets it back, nor to 86
}

// ---------------------------------------------------------------- line

TEST_F(PropsTest, LineRunsBetweenTheWorldPositionsOfItsEnds) {
  start();
  LineRenderer& line = *object("LineRendererObject").get<LineRenderer>();
  ASSERT_EQ(line.points.size(), 2u);
  EXPECT_TRUE(test::near(line.points[0], {1, 2, 3}));
  EXPECT_TRUE(test::near(line.points[1], {0, 6, 0}));
  // The second end is carried along by Rig, from {0, 6, 0} to {4, 1, 0}, while the first stays
  // where it was. The line follows only at the next frame.
  object("Rig").set_position({4, 0, 0});
  line.points.push_back({9, 9, 9});  // points past the two ends are left alone
  frames(1);
  EXPECT_THAT(line.points, ElementsAre(Vec3{1, 2, 3}, Vec3{4, 1, 0}, Vec3{9, 9, 9}));
}

TEST_F(PropsTest, LineWithoutItsRendererObjectSaysSoOnceAScene) {
  start("props_unlined");
  frames(5);
  // Six frames have run by now, counting the one in start, yet there is one log line.
  EXPECT_EQ(e().log().count("no shown object 'LineRendererObject'"), 1);
  EXPECT_TRUE(e().take_errors().empty());
  start("props_unlined");
  frames(5);
  // The log belongs to the engine and goes on over a reload, so the second scene's line adds to
  // the first.
  EXPECT_EQ(e().log().count("no shown object 'LineRendererObject'"), 2);
}

TEST_F(PropsTest, PropsWithoutWhatTheyNeedRefuseTheScene) {
  app::TempDir dir;
  std::filesystem::create_directories(dir.path() / "scenes");
  struct Case {
    std::string lines, error;
  };
  // Each scene lacks one thing only, so the message must name that one.
  const Case cases[] = {
      {"object V\n  component no\n", "component 'no': references not set: a"},
      {"object M\n  component Rect\nobject N\n"
       "object C\n  component Camera\n  component SABUN\n    sabu1 M\n    sabu2 N\n",
       "component 'SABUN': 'N' has no Rect to measure"},
      {"object M\n  component Rect\nobject C\n  component SABUN\n    sabu1 M\n    sabu2 M\n",
       "component 'SABUN': no Camera on 'C' to widen"},
      {"object E\nobject L\n  component Line\n    omori1 E\n", "component 'Line': references not set: omori2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the engine reads it. Each case overwrites the last one's file.
    std::ofstream(dir.path() / "scenes" / "bad.scene", std::ios::binary) << "scene bad\n" + c.lines;
    fresh(dir.path());
    // Loaded directly, because start() would count the refusal as a failure.
    EXPECT_THAT(e().load_scene_now("bad"), HasSubstr(c.error));
  }
}

// ---------------------------------------------------------------- rider

TEST_F(PropsTest, RiderFollowsAMovingPlatformAndKeepsItsPlaceWhenItLeaves) {
  start();
  GameObject& rider = object("Rider");
  GameObject& platform = object("Platform");
  GameObject& other = *e().create_object("crate");  // Untagged
  e().physics().inject_touch(rider, other);
  // Injected touches are delivered during the next step, so each one here is followed by a frame.
  frames(1);
  EXPECT_EQ(rider.parent(), nullptr);

  e().physics().inject_touch(rider, platform);
  frames(1);
  EXPECT_EQ(rider.parent(), &platform);
  // Being attached does not shift the rider: its world position is kept, and from then on it moves
  // with the platform at once, without a frame.
  EXPECT_TRUE(test::near(rider.position(), {2, 1.5f, 0}));
  platform.set_position({0, 1, 3});
  EXPECT_TRUE(test::near(rider.position(), {2, 1.5f, 3}));

  e().physics().end_touch(rider, other);  // not a platform: still riding
  frames(1);
  EXPECT_EQ(rider.parent(), &platform);
  e().physics().end_touch(rider, platform);
  frames(1);
  EXPECT_EQ(rider.parent(), nullptr);
  // Let go at z = 3, it keeps its world position, and the platform's move back no longer reaches
  // it.
  EXPECT_TRUE(test::near(rider.position(), {2, 1.5f, 3}));
  platform.set_position({0, 1, 0});
  EXPECT_TRUE(test::near(rider.position(), {2, 1.5f, 3}));
}

// ---------------------------------------------------------------- way out

TEST_F(PropsTest, HomeClearsTheRigValueOnTheWayToTheLobbyAndChangeKeepsIt) {
  struct Case {
    void (run::*op)();
    int rig_after;
  };
  for (Case c : {Case{&run::home, 0}, Case{&run::change, 2}}) {
    fresh(kClawResources);
    start();
    // This value lives with the engine and not the scene, so it outlasts the scene change unless
    // the method called clears it.
    oya::atarikana(e()) = 2;
    (the<run>().*c.op)();
    EXPECT_EQ(e().active_scene(), "props");  // the change waits for the end of the frame
    frames(1);
    EXPECT_EQ(e().active_scene(), "saisyo");
    EXPECT_EQ(oya::atarikana(e()), c.rig_after);
  }
}

}  // namespace
