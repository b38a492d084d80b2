// Watching the last play again from its result panel: the visit so far is
// re-simulated on a copy of the game and its last play shown to its panel,
// from the close view; nothing of the player's progress changes by it (the
// coins, the store, the data directory, the process-wide values, the sounds),
// and the visit goes on being recorded as if nothing had been watched.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <map>
#include <optional>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "app/replay.h"
#include "app/replay_check.h"
#include "app/replay_picture_job.h"
#include "app/replay_recorder.h"
#include "app/replay_viewer.h"
#include "app/runtime.h"
#include "audio/audio_mixer.h"
#include "data/coins.h"
#include "engine/date_time.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/registry.h"
#include "machine/machine_framing.h"
#include "services/BANNER.h"
#include "services/live_instance.h"
#include "storage/settings_store.h"
#include "ui/ui.h"

namespace {

using namespace pm;

std::unique_ptr<Engine> engine_over(const std::filesystem::path& dir) {
  app::RuntimeOptions runtime;
  runtime.data_dir = dir;
  return app::make_engine(runtime);
}

void press(Engine& engine, const char* name, bool down) {
  GameObject* o = engine.find(name);
  ASSERT_NE(o, nullptr) << name;
  auto* b = o->get<Button>();
  ASSERT_NE(b, nullptr) << name;
  down ? b->pointer_down() : b->pointer_up(true);
}

bool shown(const Engine& engine, const char* name) {
  const GameObject* o = engine.find(name);
  return o && o->shown();
}

// What watching must leave as it was.
struct Progress {
  explicit Progress(Engine& e) {
    coins = data::Coins::balance(e);
    clock = e.time();
    commits = e.store().commits();
    unsaved = e.store().has_unsaved();
    money = e.store().get_text("MONEY", "");
    sounds = e.audio().played().size();
    banner = e.process_state().get<services::LiveInstance<services::BANNER>>().live.get();
    for (const auto& type : e.registry().types())
      for (const FieldInfo& f : type->fields)
        if (f.process_wide) values[type->name + "." + f.name] = f.get_global(e.process_state(), -1).value_or("?");
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(e.store().path().parent_path(), ec))
      files[entry.path().string()] = entry.is_regular_file() ? entry.file_size() : 0;
  }
  bool operator==(const Progress&) const = default;
  double coins = 0, clock = 0;
  std::uint64_t commits = 0;
  bool unsaved = false;
  std::string money;
  std::size_t sounds = 0;
  const void* banner = nullptr;
  std::map<std::string, std::string> values;
  std::map<std::string, std::uintmax_t> files;
};

class WatchAgain : public ::testing::Test {
 protected:
  void SetUp() override {
    game = engine_over(dir.path());
    recorder = std::make_unique<app::ReplayRecorder>(*game, [this](const app::Replay& r) { kept.push_back(r); });
    viewer = std::make_unique<app::ReplayViewer>(*game, *recorder, [](const std::filesystem::path& d) {
      return engine_over(d);
    });
    ASSERT_EQ(app::boot(*game), "");
    frames(2);
    game->request_scene("stage2_n");
    frames(30);
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) game->run_frame(1.0f / 60);
  }

  // One play, the claw sent right and back, until the start panel is back.
  void play_one() {
    press(*game, "PayButton", true);
    press(*game, "PayButton", false);
    frames(3);
    ASSERT_FALSE(shown(*game, "StartPanel"));
    press(*game, "RightButton", true);
    frames(50);
    press(*game, "RightButton", false);
    frames(2);
    press(*game, "BackButton", true);
    frames(50);
    press(*game, "BackButton", false);
    for (int i = 0; i < 60 * 40 && !shown(*game, "StartPanel"); ++i) frames(1);
    ASSERT_TRUE(shown(*game, "StartPanel"));
  }

  // The plays before the one shown re-simulated, a slice a frame.
  void until_shown() {
    for (int i = 0; i < 60 * 60 && viewer->showing() && !viewer->stage(); ++i) viewer->advance(1.0f / 60);
    ASSERT_NE(viewer->stage(), nullptr) << viewer->trouble();
  }

  // Watches to the end; whether the copy showed the claw's play in the close view.
  void watch_through(bool& was_close, bool& claw_moved) {
    ASSERT_TRUE(viewer->can_watch_again());
    viewer->watch_again();
    ASSERT_TRUE(viewer->showing()) << viewer->trouble();
    ASSERT_NO_FATAL_FAILURE(until_shown());
    ASSERT_NE(viewer->stage(), game.get());
    std::optional<Vec3> claw_at;
    EXPECT_NE(viewer->stage()->find("ReplaySkip"), nullptr);
    for (int i = 0; i < 60 * 60 && viewer->showing(); ++i) {
      viewer->advance(1.0f / 60);
      if (!viewer->showing()) break;
      if (auto* f = viewer->stage()->find_component<machine::MachineFraming>(); f && f->closeness() > 0.9f)
        was_close = true;
      if (const GameObject* claw = viewer->stage()->find("Claw")) {
        if (!claw_at) claw_at = claw->position();
        claw_moved = claw_moved || std::abs(claw->position().x - claw_at->x) > 0.5f;
      }
    }
    EXPECT_FALSE(viewer->showing());
    EXPECT_EQ(viewer->trouble(), "");
  }

  app::TempDir dir;
  std::unique_ptr<Engine> game;
  std::unique_ptr<app::ReplayRecorder> recorder;
  std::unique_ptr<app::ReplayViewer> viewer;
  std::vector<app::Replay> kept;
};

TEST_F(WatchAgain, ThePanelsOfferItOnlyOnceAPlayIsPaidAndWhereAHostShowsIt) {
  EXPECT_FALSE(viewer->can_watch_again());
  ASSERT_NO_FATAL_FAILURE(play_one());
  EXPECT_TRUE(viewer->can_watch_again());
  game->find_all("MissPanel").front()->set_active(true);  // as the chute shows it
  game->run_frame(1.0f / 60);
  EXPECT_TRUE(shown(*game, "MissReplayWatch"));
  EXPECT_FALSE(shown(*game, "MissReplaySave"));  // no pictures folder given

  // Its click starts the showing, and is no control of the visit's: the
  // re-simulation, with no one to show it, has the row hidden.
  press(*game, "MissReplayWatch", true);
  press(*game, "MissReplayWatch", false);
  EXPECT_TRUE(viewer->showing());
  viewer->skip();
  recorder->finish();
  ASSERT_EQ(kept.size(), 1u);
  app::TempDir checker_dir;
  auto checker = engine_over(checker_dir.path());
  const app::ReplayVerdict v = app::check_replay(*checker, kept[0], nullptr);
  EXPECT_TRUE(v.ok) << v.message;

  // Without a host (a headless run, a re-simulation) the row is hidden.
  viewer.reset();
  game->run_frame(1.0f / 60);
  EXPECT_FALSE(shown(*game, "MissReplayWatch"));
  EXPECT_TRUE(shown(*game, "MissClose"));
}

TEST_F(WatchAgain, ShowsTheLastPlayFromTheCloseViewAndChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(play_one());
  frames(60);
  // A second play: the copy re-simulates the first headless.
  ASSERT_NO_FATAL_FAILURE(play_one());
  const Progress before(*game);
  bool was_close = false, claw_moved = false;
  ASSERT_NO_FATAL_FAILURE(watch_through(was_close, claw_moved));
  EXPECT_TRUE(was_close);
  EXPECT_TRUE(claw_moved);
  EXPECT_EQ(Progress(*game), before);
  // Watched twice, then skipped part way: still nothing changed.
  viewer->watch_again();
  ASSERT_NO_FATAL_FAILURE(until_shown());
  for (int i = 0; i < 90; ++i) viewer->advance(1.0f / 60);
  ASSERT_TRUE(viewer->showing());
  viewer->skip();
  EXPECT_FALSE(viewer->showing());
  EXPECT_EQ(Progress(*game), before);
  // And skipped while it is still made ready.
  viewer->watch_again();
  EXPECT_EQ(viewer->stage(), nullptr);
  viewer->skip();
  EXPECT_FALSE(viewer->showing());
  EXPECT_EQ(Progress(*game), before);

  // The visit goes on as recorded, and replays play for play.
  frames(30);
  recorder->finish();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].plays.size(), 2u);
  app::TempDir checker_dir;
  auto checker = engine_over(checker_dir.path());
  const app::ReplayVerdict v = app::check_replay(*checker, kept[0], nullptr);
  EXPECT_TRUE(v.ok) << v.message;
}

}  // namespace

namespace {

TEST(WatchAgainFails, PlainlyWhenNoCopyCanBeMadeAndChangesNothing) {
  app::TempDir dir;
  auto game = engine_over(dir.path());
  app::ReplayRecorder recorder(*game, [](const app::Replay&) {});
  app::ReplayViewer viewer(*game, recorder, [](const std::filesystem::path&) -> std::unique_ptr<Engine> {
    throw std::runtime_error("the data directory is held by another copy");
  });
  ASSERT_EQ(app::boot(*game), "");
  game->load_scene_now("stage1_n");
  for (int i = 0; i < 30; ++i) game->run_frame(1.0f / 60);
  press(*game, "PayButton", true);
  press(*game, "PayButton", false);
  game->run_frame(1.0f / 60);
  const Progress before(*game);
  viewer.watch_again();
  EXPECT_FALSE(viewer.showing());
  EXPECT_NE(viewer.trouble().find("held by another copy"), std::string::npos) << viewer.trouble();
  EXPECT_EQ(Progress(*game), before);
  EXPECT_TRUE(viewer.can_watch_again());  // it may be tried again
}

// The folder a saved picture goes to, and its name: made of the time alone.
TEST(PicturesFolder, TheDesktopsPicturesFolderElseHomePicturesElseTheDataDirectory) {
  namespace fs = std::filesystem;
  app::TempDir home, data;
  const std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* old_config = std::getenv("XDG_CONFIG_HOME");
  const std::string kept_config = old_config ? old_config : "";
  setenv("HOME", home.path().c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  fs::create_directories(home.path() / ".config");
  const auto dirs = [&](const std::string& line) { std::ofstream(home.path() / ".config" / "user-dirs.dirs") << line; };

  EXPECT_EQ(app::pictures_folder(data.path()), data.path());  // neither there
  fs::create_directories(home.path() / "Pictures");
  EXPECT_EQ(app::pictures_folder(data.path()), home.path() / "Pictures");
  fs::create_directories(home.path() / "Bilder");
  dirs("# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(app::pictures_folder(data.path()), home.path() / "Bilder");
  dirs("XDG_PICTURES_DIR=\"$HOME/Gone\"\n");  // named but not there
  EXPECT_EQ(app::pictures_folder(data.path()), home.path() / "Pictures");

  const DateTime at = *parse_date_time("2027-01-03 15:04:05");
  EXPECT_EQ(app::picture_path(data.path(), at), data.path() / "purumochi-20270103-150405.webp");
  std::ofstream(data.path() / "purumochi-20270103-150405.webp") << "x";
  EXPECT_EQ(app::picture_path(data.path(), at), data.path() / "purumochi-20270103-150405-2.webp");

  setenv("HOME", old_home.c_str(), 1);
  if (old_config) setenv("XDG_CONFIG_HOME", kept_config.c_str(), 1);
}

}  // namespace
