// The machines as a player sees them, drawn offscreen: from the side the
// inside shows through the glass (prizes, not one wall colour), a box can
// carry a prize's picture on its faces, slanted edges are smoothed, the aim
// spot lies under the claw, and the front view frames the pile between the
// controls; a frame where a few meshes changed is drawn again only there and
// comes out as a whole frame would.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

#include "app/backends_setup.h"
#include "app/runtime.h"
#include "engine/engine.h"
#include "engine/mat4.h"
#include "machine/no.h"
#include "physics/physics.h"
#include "render/offscreen.h"
#include "render/render_model.h"
#include "render/engine_types.h"
#include "ui/ui_layout.h"
#include "content/register.h"
#include "offscreen_suite.h"

namespace pm {
namespace {

using test::at;
using test::kPixels;
using test::Rgb;

// How the pixels of a rectangle spread over colours, quantised to 8 levels a
// channel: how many colours, and the share of the commonest.
struct Spread {
  std::size_t colours;
  double commonest;
};
Spread spread(const Picture& p, int x0, int y0, int x1, int y1) {
  // Only what lies on the picture: a corner of the area may be off screen.
  x0 = std::clamp(x0, 0, p.width);
  x1 = std::clamp(x1, 0, p.width);
  y0 = std::clamp(y0, 0, p.height);
  y1 = std::clamp(y1, 0, p.height);
  std::map<int, int> counts;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++n) {
      const Rgb c = at(p, x, y);
      ++counts[(c.r / 32) << 6 | (c.g / 32) << 3 | (c.b / 32)];
    }
  int most = 0;
  for (auto& [colour, count] : counts) most = std::max(most, count);
  return {counts.size(), n ? static_cast<double>(most) / n : 1};
}

// Where a world point lands on the engine's screen through its shown camera,
// in pixels from the bottom left.
Vec2 pixel_of(Engine& engine, Vec3 point) {
  for (Component* c : engine.components_of(*engine.registry().find("Camera")))
    if (c->object().shown()) {
      Vec2 out;
      EXPECT_TRUE(to_screen(view_projection(*static_cast<const Camera*>(c), engine.screen_size()), point,
                            engine.screen_size(), out));
      return out;
    }
  ADD_FAILURE() << "no camera";
  return {};
}

class MachineLookTest : public test::OffscreenSuite<MachineLookTest> {
 protected:
  // A machine scene just loaded, its start panel out of the way.
  // One copy of the game per data directory: a second machine at once takes `other_data_`.
  std::unique_ptr<Engine> machine(const std::string& scene, bool other_data = false) {
    app::RuntimeOptions options;
    options.data_dir = other_data ? other_data_.path() : data_.path();
    auto engine = app::make_engine(options);
    engine->set_screen_size({720, 1280});
    engine->set_canvas_size({720, 1280});
    EXPECT_EQ(app::boot(*engine), "");
    EXPECT_EQ(engine->load_scene_now(scene), "");
    for (int i = 0; i < 10; ++i) engine->run_frame(1.0f / 60);
    if (GameObject* start = engine->find("StartPanel")) start->set_active(false);
    return engine;
  }

  app::TempDir data_, other_data_;
};

TEST_F(MachineLookTest, SideViewShowsThePrizesThroughTheGlass) {
  // The floor where the pile stands, seen from the side and above: an opaque
  // wall or roof would make it one colour with some shading (a pile one
  // capsule deep still leaves felt showing between the capsules).
  for (const char* scene : {"stage1_n", "stage4_n"}) {
    auto engine = machine(scene);
    ASSERT_NE(engine->find("ViewPivot"), nullptr);
    for (Component* c : engine->components_of(*engine->registry().find("no")))
      static_cast<machine::no*>(c)->taiyo = {0, -90, 0};
    engine->run_frame(1.0f / 60);
    const Picture p = renderer_->render(*engine);
    // The middle of the floor, where the camera shows it, in the picture's
    // pixels (rows from the top).
    const float k = static_cast<float>(p.width) / engine->screen_size().x;
    const Vec2 a = pixel_of(*engine, {-1.2f, 0.25f, -1.2f}), b = pixel_of(*engine, {1.2f, 0.25f, 1.2f});
    auto px = [k](float v) { return static_cast<int>(v * k); };
    const Spread pile = spread(p, px(std::min(a.x, b.x)), p.height - px(std::max(a.y, b.y)), px(std::max(a.x, b.x)),
                               p.height - px(std::min(a.y, b.y)));
    EXPECT_GE(pile.colours, 12u) << scene;
    EXPECT_LT(pile.commonest, 0.65) << scene;
  }
}

std::unique_ptr<Engine> test_scene(const std::string& name) {
  Registry registry;
  register_engine_types(registry);
  EngineSetup setup;
  setup.resources = PURUMOCHI_TEST_DIR "/data";
  app::add_backends(setup);
  auto engine = std::make_unique<Engine>(std::move(registry), std::move(setup));
  EXPECT_EQ(engine->load_scene_now(name), "");
  engine->run_frame(1.0f / 60);
  return engine;
}

TEST_F(MachineLookTest, BoxShowsItsPrizePictureUprightOnItsFace) {
  auto engine = test_scene("look_box");
  const Picture p = renderer_->render(*engine);
  // The camera looks along +z from 9 units away: PictureBox (x 0.9) is on
  // the right of the frame, PlainBox on the left; each face spans about
  // 136 px around its middle, 88 px from the frame's.
  const Spread pictured = spread(p, 245, 290, 305, 350), plain = spread(p, 55, 290, 115, 350);
  EXPECT_GE(pictured.colours, 10u);
  EXPECT_LT(pictured.commonest, 0.8);
  EXPECT_LE(plain.colours, 3u);
  // Upright and unmirrored: the card's golden S badge sits at its top left
  // (the face spans x 200..350, y 245..395); elsewhere gold is a thin rim.
  auto gold = [&p](int x0, int y0) {
    int n = 0;
    for (int y = y0; y < y0 + 40; ++y)
      for (int x = x0; x < x0 + 40; ++x) {
        const Rgb c = at(p, x, y);
        n += c.r > 230 && c.g > 190 && c.b < 160;
      }
    return n;
  };
  const int badge = gold(210, 252);
  EXPECT_GT(badge, 40);
  EXPECT_GT(badge, 2 * gold(300, 252));
  EXPECT_GT(badge, 2 * gold(210, 350));
}

TEST_F(MachineLookTest, SlantedEdgesAreSmoothedNotStairStepped) {
  // Across a slanted edge of a white shape on black, a smoothed frame has
  // pixels between the two; a stair-stepped one jumps from black to white.
  auto engine = test_scene("tilted_edge");
  const Picture p = renderer_->render(*engine);
  int between = 0, edges = 0;
  for (int y = 200; y < 440; ++y) {
    bool seen_edge = false;
    for (int x = 0; x < p.width; ++x) {
      const int v = at(p, x, y).g;
      if (v > 40 && v < 215) ++between;
      if (v >= 215) seen_edge = true;
    }
    edges += seen_edge;
  }
  ASSERT_GT(edges, 200) << "the box is not in view";
  // Two slanted edges cross each row; smoothing leaves at least one blended pixel on each.
  EXPECT_GT(between, 2 * edges * 3 / 4);
}

TEST_F(MachineLookTest, AimSpotLiesUnderTheClawOnWhatIsBelow) {
  auto engine = test_scene("aim_spot");
  GameObject* claw = engine->find("Claw");
  GameObject* spot = engine->find("Spot");
  ASSERT_TRUE(claw && spot);
  struct Case {
    Vec3 claw;
    Vec3 spot;
  };
  // On the ball's top, past its side onto the floor, through a trigger volume.
  const Case cases[] = {{{1, 5, 0}, {1, 1.02f, 0}}, {{1.6f, 5, 0}, {1.6f, 0.02f, 0}}, {{-2, 5, 0}, {-2, 0.02f, 0}}};
  for (const Case& c : cases) {
    claw->set_position(c.claw);
    engine->run_frame(1.0f / 60);
    const Vec3 at = spot->position();
    EXPECT_NEAR(at.x, c.spot.x, 1e-4f);
    EXPECT_NEAR(at.y, c.spot.y, 1e-4f);
    EXPECT_NEAR(at.z, c.spot.z, 1e-4f);
  }
  // In a machine: under the claw moved over a capsule of the pile, on top of it.
  auto machine_engine = machine("stage1_n");
  GameObject* machine_claw = machine_engine->find("Claw");
  ASSERT_NE(machine_claw, nullptr);
  const Vec3 capsule = machine_engine->find("ball1")->position();
  machine_claw->set_position({capsule.x, 7.315f, capsule.z});
  machine_engine->run_frame(1.0f / 60);
  const Vec3 below = machine_engine->find("AimSpot")->position();
  EXPECT_NEAR(below.x, capsule.x, 1e-3f);
  EXPECT_NEAR(below.z, capsule.z, 1e-3f);
  EXPECT_GT(below.y, 0.1f) << "the pile, not the floor";
  EXPECT_LT(below.y, 3.0f);
}

// Where a world point lands on the canvas (y up) through the scene camera.
Vec2 on_canvas(Engine& engine, Vec3 point) {
  const Vec2 canvas = canvas_view(engine).size, screen = engine.screen_size();
  const Vec2 p = pixel_of(engine, point);
  return {p.x * canvas.x / screen.x, p.y * canvas.y / screen.y};
}

TEST_F(MachineLookTest, FrontViewFramesThePileBetweenTheControls) {
  // What a player must see of every machine from the front, and what must
  // not lie under a control or the title: the claw at home and at its far
  // corner (hub top and finger tips), and the mouth of the chute.
  const char* const covers[] = {"HomeButton",     "CoinBox",         "TurnLeftButton", "FrontViewButton",
                                "SideViewButton", "TurnRightButton", "PrizeCard"};
  for (const char* scene : {"stage1_n", "stage2_n", "stage3_n", "stage4_n", "stage5_n"}) {
    SCOPED_TRACE(scene);
    auto engine = machine(scene);
    const Vec2 canvas = canvas_view(*engine).size;
    const Box screen{0, 0, canvas.x, canvas.y};
    std::map<std::string, Box> boxes;
    for (const UiElement& e : layout_ui(*engine, canvas)) boxes[e.object->name()] = e.visible();

    // The cabinet's floor, between the walls, across its front edge.
    const float wall = engine->find("WallLeft")->position().x, front = engine->find("Glass")->position().z;
    const float width = on_canvas(*engine, {-wall, 0, front}).x - on_canvas(*engine, {wall, 0, front}).x;
    EXPECT_GE(width, 0.5f * canvas.x) << "the pile is a small picture in a big screen";

    GameObject& claw = *engine->find("Claw");
    const Vec3 home = claw.position(), far{-home.x, home.y, -home.z};
    const Vec3 chute = engine->find("Chute")->position();
    // The claw is where it is looked for: the view follows it from home to
    // its far corner (and takes a moment to settle).
    const struct {
      const char* what;
      Vec3 claw, at;
    } seen[] = {{"claw at home, hub", home, home + Vec3{0, 0.3f, 0}},
                {"claw at home, fingers", home, home - Vec3{0, 0.45f, 0}},
                {"chute mouth", home, {chute.x, 0, chute.z + 0.5f}},
                {"claw far back, hub", far, far + Vec3{0, 0.3f, 0}},
                {"claw far back, fingers", far, far - Vec3{0, 0.45f, 0}},
                {"chute mouth, claw far back", far, {chute.x, 0, chute.z + 0.5f}}};
    for (const auto& s : seen) {
      claw.set_position(s.claw);
      for (int i = 0; i < 60; ++i) engine->run_frame(1.0f / 60);
      const Vec2 p = on_canvas(*engine, s.at);
      EXPECT_TRUE(screen.contains(p)) << s.what << " off the screen";
      for (const char* name : covers) {
        ASSERT_TRUE(boxes.count(name)) << name;
        EXPECT_FALSE(boxes[name].contains(p)) << s.what << " lies under " << name;
      }
    }
  }
}

// Two machines built alike take the same change; one is drawn before and
// after it (so the later frames are drawn again only where the changes lie),
// the other only after it, whole. Both pictures must be the same.
TEST_F(MachineLookTest, AFramePartlyDrawnAgainComesOutAsAWholeOne) {
  const long frame = static_cast<long>(kPixels.x * kPixels.y);
  auto capsule_top = [](Engine& e) {
    for (GameObject* part : e.find("ball5")->children()[0]->children())
      if (part->name() == "LookTop") return part->get<MeshRenderer>();
    return static_cast<MeshRenderer*>(nullptr);
  };
  const struct {
    const char* change;
    std::function<void(Engine&)> apply;
    bool in_part;  // only part of the frame is drawn again
  } cases[] = {
      {"the claw moves over the pile, its spot and beam with it",
       [](Engine& e) {
         GameObject* claw = e.find("Claw");
         claw->set_position(claw->position() + Vec3{-1.2f, 0, -0.8f});
         e.run_frame(1.0f / 60);
       },
       true},
      {"a capsule's see-through top behind the glass changes colour",
       [&](Engine& e) { capsule_top(e)->color = {0.2f, 0.9f, 0.3f, 0.6f}; }, true},
      {"a capsule rolls", [](Engine& e) { e.find("ball9")->set_local_position({0.4f, 1.2f, 0.3f}); }, true},
      {"a capsule at the far left and the chute's rim at the right change colour",
       [](Engine& e) {
         for (GameObject* part : e.find("ball43")->children()[0]->children())
           part->get<MeshRenderer>()->color = {0.9f, 0.2f, 0.2f, 1};
         e.find("BarrierRimFront")->get<MeshRenderer>()->color = {0.2f, 0.2f, 0.9f, 1};
       },
       true},
      {"a capsule is taken away", [](Engine& e) { e.find("ball9")->set_active(false); }, false},
      {"the view turns", [](Engine& e) { e.find("ViewPivot")->set_local_angles({0, -20, 0}); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    auto drawn_twice = machine("stage1_n"), drawn_once = machine("stage1_n", true);
    ASSERT_TRUE(drawn_twice->find("ball9") && capsule_top(*drawn_twice));
    // Both with the claw out of its home, sideways and back, and the view
    // settled on its whole travel, as it stands while a player steers it back.
    for (Engine* e : {drawn_twice.get(), drawn_once.get()}) {
      GameObject* claw = e->find("Claw");
      claw->set_position(claw->position() + Vec3{-0.4f, 0, -0.4f});
      for (int i = 0; i < 60; ++i) e->run_frame(1.0f / 60);
    }
    renderer_->render(*drawn_twice);
    // One frame drawn in part before the change, as while a player steers,
    // so the change is drawn over a scene kept from frames drawn in part.
    for (Engine* e : {drawn_twice.get(), drawn_once.get()}) {
      GameObject* claw = e->find("Claw");
      claw->set_position(claw->position() + Vec3{0, 0, 0.05f});
    }
    renderer_->render(*drawn_twice);
    c.apply(*drawn_twice);
    const Picture part = renderer_->render(*drawn_twice);
    const long drawn = renderer_->scene_pixels_drawn();
    if (c.in_part) {
      EXPECT_GT(drawn, 0);
      EXPECT_LT(drawn, frame / 3);
    } else {
      EXPECT_EQ(drawn, frame);
    }
    c.apply(*drawn_once);
    const Picture whole = renderer_->render(*drawn_once);
    EXPECT_EQ(renderer_->scene_pixels_drawn(), frame);
    ASSERT_EQ(part.rgba.size(), whole.rgba.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < part.rgba.size(); ++i) differ += part.rgba[i] != whole.rgba[i];
    EXPECT_EQ(differ, 0u);
  }
}

}  // namespace
}  // namespace pm
