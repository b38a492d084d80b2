// The window hands the replay of a visit's wins to the leaderboard, cut after
// the last win, as a board on the game server needs it: here a server that
// is not there, so the replay waits in the store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../support/recorded_visit.h"
#include "app/window_host.h"
#include "backends/remote_backends.h"
#include "engine/engine.h"
#include "storage/settings_store.h"

namespace {

using namespace pm;

TEST(WindowWinReplay, AVisitsWinsWaitForTheServerCutAfterTheLastWin) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  app::TempDir dir;
  const auto config = dir.path() / "config";
  std::ofstream(config) << "backend_address = http://127.0.0.1:9\n";
  app::RuntimeOptions runtime;
  runtime.data_dir = dir.path();
  runtime.config_file = config;
  auto engine = app::make_engine(runtime);
  app::PlayOptions options;
  options.size = {360, 640};
  options.offscreen = true;
  options.replays = dir.path() / "replays";
  std::ostringstream err, out;
  std::string why;
  int status = 0;
  auto play = app::WindowPlay::start(*engine, options, err, why, status);
  ASSERT_TRUE(play) << why << err.str();
  // The visit whose fourth of six plays wins, played through the window's engine.
  app::AutoplayOptions o;
  o.stage = 2;
  o.plays = 6;
  o.rig = app::RigMode::fair;
  o.quiet = true;
  app::autoplay(*engine, o, out);
  play->finish(out, err);

  auto kept = nlohmann::json::parse(engine->store().get_text(kWinReplaysKey, ""), nullptr, false);
  ASSERT_TRUE(kept.is_object() && kept.contains("0")) << kept.dump().substr(0, 200);
  ASSERT_EQ(kept["0"].size(), 1u);
  std::string error;
  auto replay = app::read_replay(kept["0"][0].get<std::string>(), error);
  ASSERT_TRUE(replay) << error;
  EXPECT_EQ(replay->scene, "stage2_n");
  EXPECT_EQ(replay->plays.size(), static_cast<std::size_t>(pm::test::kWinningPlay));
}

}  // namespace
