// A play of a replay written as an animated WebP: the chosen play's frames
// drawn offscreen and assembled into a looping picture of a few seconds; a
// play the visit does not have, or a replay that departs, writes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/autoplay.h"
#include "app/replay.h"
#include "app/replay_picture.h"
#include "app/replay_recorder.h"
#include "app/runtime.h"

namespace {

using namespace pm;

app::Replay recorded_visit() {
  app::TempDir dir;
  app::RuntimeOptions runtime;
  runtime.data_dir = dir.path();
  auto engine = app::make_engine(runtime);
  app::Replay visit;
  app::ReplayRecorder recorder(*engine, [&](const app::Replay& r) { visit = r; });
  app::AutoplayOptions o;
  o.stage = 2;
  o.plays = 2;
  o.quiet = true;
  std::ostringstream out;
  app::autoplay(*engine, o, out);
  recorder.finish();
  return visit;
}

app::PictureResult picture(const app::Replay& visit, const std::filesystem::path& file, int play) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  app::TempDir dir;
  app::RuntimeOptions runtime;
  runtime.data_dir = dir.path();
  auto engine = app::make_engine(runtime);
  app::PictureRequest request;
  request.file = file;
  request.play = play;
  request.size = {180, 320};
  return app::write_replay_picture(*engine, visit, request);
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
