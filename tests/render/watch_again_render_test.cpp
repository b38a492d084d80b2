// The リプレイ of the result panels on screen: the play watched again is drawn
// in the game's place with its strip (the badge and スキップ) inside the
// screen, portrait and landscape, entered from the lobby with the banner up;
// and the panel's picture is written by the game's own command into the
// pictures folder, or says plainly why not. With PURUMOCHI_LOOK_DIR set, the
// frames are also written there as PNGs, to be looked at.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "app/replay_picture_job.h"
#include "app/replay_recorder.h"
#include "app/replay_viewer.h"
#include "app/runtime.h"
#include "app/window_host.h"
#include "backends/ad_network.h"
#include "offscreen_play.h"
#include "engine/replay_host.h"
#include "content/register.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "render/offscreen.h"
#include "render/png_file.h"
#include "ui/ui.h"
#include "ui/ui_layout.h"

namespace {

using namespace pm;
namespace fs = std::filesystem;

using test::engine_over;
using test::hold;

void press(Engine& engine, const char* name) {
  hold(engine, name, true);
  hold(engine, name, false);
}

// A visit entered from the lobby, one play made, its miss panel up.
struct Visit {
  explicit Visit(Vec2 screen, app::PictureSetup pictures = {}) {
    game = engine_over(dir.path());
    recorder = std::make_unique<app::ReplayRecorder>(*game, [](const app::Replay&) {});
    viewer = std::make_unique<app::ReplayViewer>(*game, *recorder, engine_over, std::move(pictures));
    game->set_screen_size(screen);
    EXPECT_EQ(app::boot(*game), "");
    frames(120);  // the lobby's banner comes up
    game->request_scene("stage1_n");
    frames(30);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      game->set_canvas_size(canvas_view(*game).size);
      game->run_frame(1.0f / 60);
    }
  }
  void play() {
    press(*game, "PayButton");
    frames(3);
    hold(*game, "RightButton", true);
    frames(60);
    hold(*game, "RightButton", false);
    frames(2);
    hold(*game, "BackButton", true);
    frames(70);
    hold(*game, "BackButton", false);
    for (int i = 0; i < 60 * 40 && !game->find("StartPanel"); ++i) frames(1);
    game->find_all("MissPanel").front()->set_active(true);  // as the chute shows it
    frames(2);
  }
  app::TempDir dir;
  std::unique_ptr<Engine> game;
  std::unique_ptr<app::ReplayRecorder> recorder;
  std::unique_ptr<app::ReplayViewer> viewer;
};

// Where `name` was laid out on `engine`'s canvas; fails unless it is shown
// whole inside it.
void expect_inside(Engine& engine, const char* name) {
  const Vec2 canvas = canvas_view(engine).size;
  bool found = false;
  for (const UiElement& e : layout_ui(engine, canvas)) {
    if (e.object->name() != name) continue;
    found = true;
    EXPECT_GE(e.box.x0, 0) << name;
    EXPECT_GE(e.box.y0, 0) << name;
    EXPECT_LE(e.box.x1, canvas.x) << name;
    EXPECT_LE(e.box.y1, canvas.y) << name;
  }
  EXPECT_TRUE(found) << name << " is not laid out";
}

// Shown whole above the banner's strip.
void expect_clear_of_banner(Engine& engine, const char* name) {
  expect_inside(engine, name);
  const CanvasView view = canvas_view(engine);
  const auto strip = engine.ads().banner_strip();
  ASSERT_TRUE(strip);
  for (const UiElement& e : layout_ui(engine, view.size))
    if (e.object->name() == name) {
      EXPECT_GE(e.box.y0 * view.scale, static_cast<float>(strip->size.height)) << name;
    }
}

void look(Engine& engine, Vec2 size, const std::string& name) {
  const char* dir = std::getenv("PURUMOCHI_LOOK_DIR");
  if (!dir) return;
  std::string error;
  auto renderer = OffscreenRenderer::open(size, engine.log(), error);
  ASSERT_TRUE(renderer) << error;
  content::add_pictures(renderer->pictures());
  engine.set_canvas_size(canvas_view(engine).size);
  EXPECT_TRUE(write_png(renderer->render(engine), fs::path(dir) / (name + ".png"), &error)) << error;
}

class WatchAgainOnScreen : public ::testing::TestWithParam<Vec2> {};

TEST_P(WatchAgainOnScreen, TheRowSitsOnThePanelAndTheReplayIsDrawnWithItsStrip) {
  const Vec2 size = GetParam();
  const std::string tag = std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y));
  Visit visit(size);
  ASSERT_NO_FATAL_FAILURE(visit.play());
  expect_inside(*visit.game, "MissReplayWatch");
  look(*visit.game, size, "panel-" + tag);

  visit.viewer->watch_again();
  for (int i = 0; i < 600 && visit.viewer->showing() && !visit.viewer->stage(); ++i) visit.viewer->advance(1.0f / 60);
  ASSERT_TRUE(visit.viewer->stage()) << visit.viewer->trouble();
  Engine& copy = *visit.viewer->stage();
  copy.set_screen_size(size);
  for (int i = 0; i < 150; ++i) visit.viewer->advance(1.0f / 60);
  ASSERT_TRUE(visit.viewer->showing());
  expect_inside(copy, "ReplaySkip");
  expect_inside(copy, "ReplayBadge");
  look(copy, size, "replay-early-" + tag);
  for (int i = 0; i < 150; ++i) visit.viewer->advance(1.0f / 60);
  if (visit.viewer->showing()) look(copy, size, "replay-late-" + tag);
}

INSTANTIATE_TEST_SUITE_P(Screens, WatchAgainOnScreen,
                         ::testing::Values(Vec2{720, 1280}, Vec2{1280, 720}, Vec2{1080, 2340}, Vec2{1536, 2048}));

TEST(WatchAgainInTheWindow, TheGameWaitsWhileTheCopyIsDrawnInItsPlace) {
  app::TempDir dir;
  auto engine = engine_over(dir.path());
  app::PlayOptions options;
  options.replays = dir.path() / "replays";
  options.watch_copy = engine_over;
  test::OffscreenPlay window(*engine, options);
  ASSERT_TRUE(window.play);
  auto& play = window.play;
  auto frames = [&](int n) { ASSERT_NO_FATAL_FAILURE(window.frames(n)); };
  frames(2);
  engine->request_scene("stage1_n");
  frames(30);
  ASSERT_NE(engine->replay_host(), nullptr);
  EXPECT_FALSE(engine->replay_host()->can_watch_again());
  press(*engine, "PayButton");
  frames(3);
  hold(*engine, "RightButton", true);
  frames(120);
  hold(*engine, "RightButton", false);
  frames(10);
  ASSERT_TRUE(engine->replay_host()->can_watch_again());
  engine->replay_host()->watch_again();  // what the panel's button asks
  EXPECT_FALSE(engine->replay_host()->can_watch_again());  // one showing at a time
  const double clock = engine->time();
  bool drawn = false;
  for (int i = 0; i < 300 && !drawn; ++i) {
    frames(1);
    drawn = play->locate("ReplaySkip").has_value();  // the copy's strip was drawn
  }
  EXPECT_TRUE(drawn);
  EXPECT_EQ(engine->time(), clock);  // no frame of the game ran
  std::ostringstream out;
  EXPECT_TRUE(play->finish(out, window.err)) << window.err.str();
}

TEST(PanelPicture, IsWrittenByTheGamesOwnCommandOrSaysWhyNot) {
  app::TempDir folder;
  Visit visit({720, 1280}, {folder.path(), PURUMOCHI_EXE, {"--resources", app::default_resources().string()}});
  ASSERT_NO_FATAL_FAILURE(visit.play());
  const std::optional<app::Replay> played = visit.recorder->visit_so_far();
  ASSERT_TRUE(played);
  ASSERT_TRUE(visit.game->find("MissReplaySave"));
  press(*visit.game, "MissReplaySave");
  visit.frames(1);
  const auto note = [&](const char* name) {
    const GameObject* o = visit.game->find(name);
    return o ? o->get<Text>()->text : std::string("(hidden)");
  };
  EXPECT_EQ(note("MissReplayNote"), "画像を保存しています…");
  for (int i = 0; i < 6000 && note("MissReplayNote") == "画像を保存しています…"; ++i) {
    visit.viewer->poll();
    visit.frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(note("MissReplayNote"), "画像を保存しました");
  const fs::path file = note("MissReplayPath");
  EXPECT_EQ(file.parent_path(), folder.path());
  EXPECT_TRUE(file.filename().string().starts_with("purumochi-"));
  std::ifstream in(file, std::ios::binary);
  std::string head(12, '\0');
  in.read(head.data(), 12);
  EXPECT_EQ(head.substr(8, 4), "WEBP");
  look(*visit.game, {720, 1280}, "panel-saved-720x1280");
  // The win panel's card is taller: its row and notes still clear the banner.
  visit.game->find_all("MissPanel").front()->set_active(false);
  visit.game->find_all("WinPanel").front()->set_active(true);
  visit.frames(2);
  look(*visit.game, {720, 1280}, "win-saved-720x1280");
  for (const char* name : {"WinReplayWatch", "WinReplayNote", "WinReplayPath"}) expect_clear_of_banner(*visit.game, name);
  // And on a landscape screen.
  visit.game->set_screen_size({1280, 720});
  visit.frames(2);
  look(*visit.game, {1280, 720}, "win-saved-1280x720");
  for (const char* name : {"WinReplayWatch", "WinReplayNote", "WinReplayPath"}) expect_clear_of_banner(*visit.game, name);

  // A folder that is not there: said plainly, nothing left behind.
  const fs::path nowhere = folder.path() / "gone" / "play.webp";
  app::PictureJob failed(*played, nowhere, PURUMOCHI_EXE, {"--resources", app::default_resources().string()});
  for (int i = 0; i < 6000 && failed.running(); ++i) {
    failed.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(failed.note().headline, "画像を保存できませんでした");
  EXPECT_FALSE(failed.note().detail.empty());
  EXPECT_FALSE(fs::exists(nowhere));
}

}  // namespace
