// Callbacks that arrive after the step that attached them (a tween's end, an
// ad's event, an account's reply, a click on another object's control) run
// while their owner lives and are dropped once it has gone. Each handler here
// writes into its component, so one that ran for a destroyed owner would be a
// use after free (the ASan build reports it).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "backends/accounts.h"
#include "backends/ad_network.h"
#include "engine/owned.h"
#include "engine/tween.h"
#include "test_engine.h"

namespace pm {
namespace {

struct Listener : Component {
  static constexpr const char* kTypeName = "Listener";
  static void describe(TypeBuilder<Listener>&) {}
  void hear(const std::string& what) {
    heard.push_back(what);
    ++calls;
    if (fail) throw std::runtime_error("the handler failed");
  }
  std::vector<std::string> heard;
  bool fail = false;
  static inline int calls = 0;  // counted outside, for owners that have gone
};

// What outlives the listener: a moved object, an ad, a button elsewhere.
struct World {
  std::unique_ptr<Engine> engine = test::make_engine<Listener>();
  GameObject* moved = engine->create_object("Moved");
  GameObject* control = engine->create_object("Control");
  Button* button = static_cast<Button*>(engine->add_component(*control, "Button"));
  std::unique_ptr<Ad> ad;
  Listener* listener = nullptr;

  World() {
    Listener::calls = 0;
    GameObject* o = engine->create_object("Owner");
    listener = static_cast<Listener*>(engine->add_component(*o, "Listener"));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->run_frame(1.0f / 60);
  }
};

struct Kind {
  const char* name;
  // Attaches the callback; `fire` then brings it on, however it arrives.
  std::function<void(World&, Listener&)> attach;
  std::function<void(World&)> fire;
};

const Kind kKinds[] = {
    {"tween completion",
     [](World& w, Listener& l) {
       w.engine->tweens().move(*w.moved, {0, 5, 0}, 0.5f, Space::world, {l, [&l] { l.hear("tween"); }});
     },
     [](World& w) { w.frames(60); }},
    {"ad event",
     [](World& w, Listener& l) {
       w.ad = w.engine->ads().create_rewarded("unit");
       w.ad->handlers.loaded = owned(l, "Listener.loaded", [&l] { l.hear("ad"); });
       w.ad->load();
     },
     [](World& w) { w.frames(150); }},
    {"account reply",
     [](World& w, Listener& l) {
       w.engine->accounts().log_out(
           owned(l, "Listener.logged_out", [&l](const std::optional<AccountError>&) { l.hear("account"); }));
     },
     [](World& w) { w.frames(3); }},
    {"click on another object",
     [](World& w, Listener& l) { w.button->add_click_listener(owned(l, "Listener.click", [&l] { l.hear("click"); })); },
     [](World& w) {
       w.button->pointer_down();
       w.button->pointer_up(true);
       w.frames(1);
     }},
};

TEST(OwnedCallbacks, RunOnceForALiveOwnerAndNeverAfterItHasGone) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    {
      World w;
      kind.attach(w, *w.listener);
      kind.fire(w);
      EXPECT_EQ(w.listener->heard.size(), 1u);
      EXPECT_EQ(Listener::calls, 1);
      EXPECT_TRUE(w.engine->take_errors().empty());
    }
    // Removed at the end of the frame that attached it, before anything arrives.
    for (bool destroyed : {true, false}) {
      World w;
      kind.attach(w, *w.listener);
      w.engine->remove(w.listener->object());
      if (destroyed) w.frames(1);  // otherwise only asked to go
      kind.fire(w);
      EXPECT_EQ(Listener::calls, 0);
      EXPECT_EQ(w.engine->find("Owner"), nullptr);
      EXPECT_TRUE(w.engine->take_errors().empty());
    }
  }
}

TEST(OwnedCallbacks, AFaultInOneIsReportedUnderItsNameAndTheFrameGoesOn) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    World w;
    w.listener->fail = true;
    kind.attach(w, *w.listener);
    kind.fire(w);
    EXPECT_EQ(w.listener->heard.size(), 1u);
    const std::vector<std::string> errors = w.engine->take_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Listener"), std::string::npos) << errors[0];
    w.frames(1);
  }
}

// A tween whose owner goes stops where it is, whichever object it moves.
TEST(OwnedCallbacks, ATweenStopsWithItsOwner) {
  World w;
  kKinds[0].attach(w, *w.listener);
  w.frames(10);
  w.engine->remove(w.listener->object());
  w.frames(1);
  const Vec3 held = w.moved->position();
  EXPECT_EQ(w.engine->tweens().running(), 0u);
  w.frames(60);
  EXPECT_EQ(w.moved->position(), held);
  EXPECT_GT(held.y, 0);
  EXPECT_LT(held.y, 5);
}

}  // namespace
}  // namespace pm
