// Replays where a window or a picture is drawn: the window keeps a replay of
// each visit to a machine, with the frame times the wall clock gave, and it
// re-simulates headless to the state the window left the machine in; a play
// of a replay is written as a looping animated WebP of a few seconds, and a
// play the visit does not have, or a replay that departs, writes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/autoplay.h"
#include "app/replay.h"
#include "app/replay_check.h"
#include "app/replay_picture.h"
#include "app/replay_recorder.h"
#include "app/runtime.h"
#include "app/window_host.h"
#include "offscreen_play.h"
#include "engine/engine.h"
#include "ui/ui.h"

namespace {

using namespace pm;

using test::hold;

// An engine over a temporary store of its own, drawn offscreen.
struct FreshEngine {
  FreshEngine() : engine(test::engine_over(dir.path())) {}
  app::TempDir dir;
  std::unique_ptr<Engine> engine;
};

TEST(WindowReplay, AVisitInTheWindowIsKeptAndReplaysAsPlayed) {
  FreshEngine fresh;
  Engine* engine = fresh.engine.get();
  app::PlayOptions options;
  options.replays = fresh.dir.path() / "replays";
  test::OffscreenPlay window(*engine, options);
  ASSERT_TRUE(window.play);
  auto frames = [&](int n) { ASSERT_NO_FATAL_FAILURE(window.frames(n)); };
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
  window.play->finish(out, window.err);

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

  FreshEngine again;
  const app::ReplayVerdict v = app::check_replay(*again.engine, (*visits)[0], nullptr);
  EXPECT_TRUE(v.ok) << v.message;
  EXPECT_EQ(v.plays, 1);
}

app::Replay recorded_visit() {
  FreshEngine fresh;
  Engine& engine = *fresh.engine;
  app::Replay visit;
  app::ReplayRecorder recorder(engine, [&](const app::Replay& r) { visit = r; });
  app::AutoplayOptions o;
  o.stage = 2;
  o.plays = 2;
  o.quiet = true;
  std::ostringstream out;
  app::autoplay(engine, o, out);
  recorder.finish();
  return visit;
}

app::PictureResult picture(const app::Replay& visit, const std::filesystem::path& file, int play) {
  FreshEngine fresh;
  app::PictureRequest request;
  request.file = file;
  request.play = play;
  request.size = {180, 320};
  return app::write_replay_picture(*fresh.engine, visit, request);
}

TEST(ReplayPicture, APlayBecomesALoopingPictureOfAFewSeconds) {
  const app::Replay visit = recorded_visit();
  ASSERT_EQ(visit.plays.size(), 2u);
  app::TempDir out;
  const auto file = out.path() / "play.webp";
  const app::PictureResult r = picture(visit, file, 1);
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_GT(r.frames, 60);
  EXPECT_GT(r.seconds, 2);
  EXPECT_LT(r.seconds, 15);
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string webp = bytes.str();
  EXPECT_EQ(webp.size(), r.bytes);
  ASSERT_GT(webp.size(), 12u);
  EXPECT_EQ(webp.substr(0, 4), "RIFF");
  EXPECT_EQ(webp.substr(8, 4), "WEBP");
  EXPECT_NE(webp.find("ANIM"), std::string::npos);
  EXPECT_NE(webp.find("ANMF"), webp.rfind("ANMF"));  // more than one frame
}

TEST(ReplayPicture, NothingIsWrittenForAPlayItCannotShow) {
  app::Replay visit = recorded_visit();
  app::TempDir out;
  const auto file = out.path() / "none.webp";
  EXPECT_NE(picture(visit, file, 3).error.find("plays 1 to 2"), std::string::npos);
  // The first play's end edited: the replay departs there, and neither play is drawn.
  visit.plays[0].state ^= 1;
  const app::PictureResult r = picture(visit, file, 2);
  EXPECT_NE(r.error.find("play 1 departs"), std::string::npos) << r.error;
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
