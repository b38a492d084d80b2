// The window keeps a replay of each visit to a machine in its replays
// directory, with the frame times the wall clock gave, and the replay
// re-simulates headless to the state the window left the machine in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/replay.h"
#include "app/replay_check.h"
#include "app/runtime.h"
#include "app/window_host.h"
#include "engine/engine.h"
#include "ui/ui.h"

namespace {

using namespace pm;

void hold(Engine& engine, const char* name, bool down) {
  GameObject* o = engine.find(name);
  ASSERT_NE(o, nullptr) << name;
  auto* b = o->get<Button>();
  ASSERT_NE(b, nullptr) << name;
  down ? b->pointer_down() : b->pointer_up(true);
}

TEST(WindowReplay, AVisitInTheWindowIsKeptAndReplaysAsPlayed) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  app::TempDir dir;
  app::RuntimeOptions runtime;
  runtime.data_dir = dir.path();
  auto engine = app::make_engine(runtime);
  app::PlayOptions options;
  options.size = {360, 640};
  options.offscreen = true;
  options.replays = dir.path() / "replays";
  std::ostringstream err;
  std::string why;
  int status = 0;
  auto play = app::WindowPlay::start(*engine, options, err, why, status);
  ASSERT_TRUE(play) << why << err.str();
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(play->frame());
  };
  frames(2);
  engine->request_scene("stage1_n");
  frames(30);
  hold(*engine, "PayButton", true);
  hold(*engine, "PayButton", false);
  frames(3);
  hold(*engine, "RightButton", true);
  frames(40);
  hold(*engine, "RightButton", false);
  frames(2);
  hold(*engine, "BackButton", true);
  frames(40);
  hold(*engine, "BackButton", false);
  frames(20);
  engine->request_scene(app::kFirstScene);  // left mid-play
  frames(2);
  std::ostringstream out;
  play->finish(out, err);

  const auto kept = options.replays / "visit-000001.replay";
  ASSERT_TRUE(std::filesystem::exists(kept));
  std::ifstream in(kept);
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  auto visits = app::read_replays(text.str(), error);
  ASSERT_TRUE(visits) << error;
  ASSERT_EQ(visits->size(), 1u);
  EXPECT_EQ((*visits)[0].scene, "stage1_n");
  EXPECT_EQ((*visits)[0].plays.size(), 1u);
  EXPECT_GT((*visits)[0].frames.size(), 1u);  // the wall clock's frame times, not one step

  app::TempDir other;
  app::RuntimeOptions fresh;
  fresh.data_dir = other.path();
  auto again = app::make_engine(fresh);
  const app::ReplayVerdict v = app::check_replay(*again, (*visits)[0], nullptr);
  EXPECT_TRUE(v.ok) << v.message;
  EXPECT_EQ(v.plays, 1);
}

}  // namespace
