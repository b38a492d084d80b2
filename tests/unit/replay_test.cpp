// Replays: a recorded visit re-simulates to the same end state on every
// machine and in every rig mode, a replay that was tampered with is caught at
// its play, one from another build is refused, a damaged file is refused with
// the line at fault, and the kept visits stay within their bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/replay.h"
#include "app/replay_check.h"
#include "app/replay_recorder.h"
#include "app/runtime.h"
#include "data/catalogue.h"

namespace {

using namespace pm;

// The visits of an autoplay run, as their file holds them.
std::vector<app::Replay> record(app::AutoplayOptions o) {
  app::TempDir dir;
  app::RuntimeOptions options;
  options.data_dir = dir.path();
  options.seed = o.seed;
  auto engine = app::make_engine(options);
  std::string text;
  {
    app::ReplayRecorder recorder(*engine, [&](const app::Replay& r) { text += app::write_replay(r); });
    o.quiet = true;
    std::ostringstream out;
    app::autoplay(*engine, o, out);
    recorder.finish();
  }
  std::string error;
  auto visits = app::read_replays(text, error);
  EXPECT_TRUE(visits) << error;
  return visits ? *visits : std::vector<app::Replay>{};
}

std::vector<app::Replay> record(int stage, app::RigMode rig, int plays, std::uint64_t seed = 1) {
  app::AutoplayOptions o;
  o.stage = stage;
  o.plays = plays;
  o.seed = seed;
  o.rig = rig;
  return record(o);
}

app::ReplayVerdict check(const app::Replay& replay) {
  app::TempDir dir;
  app::RuntimeOptions options;
  options.data_dir = dir.path();
  options.seed = 99;  // the draws come from the replay, not from the seed
  auto engine = app::make_engine(options);
  return app::check_replay(*engine, replay, nullptr);
}

TEST(Replay, EveryMachineReplaysItsVisitsAsRecorded) {
  // Ten plays a machine, split over the three rig modes: stage 5's rigged
  // plays set their rig value by hand, which the replay sets again.
  struct Mode {
    app::RigMode rig;
    int plays;
  };
  for (int stage = 1; stage <= data::stage_count(); ++stage) {
    for (Mode m : {Mode{app::RigMode::natural, 4}, Mode{app::RigMode::fair, 3}, Mode{app::RigMode::rigged, 3}}) {
      SCOPED_TRACE("stage " + std::to_string(stage) + ", rig mode " + std::to_string(static_cast<int>(m.rig)));
      auto visits = record(stage, m.rig, m.plays);
      ASSERT_EQ(visits.size(), 1u);
      ASSERT_EQ(visits[0].plays.size(), static_cast<std::size_t>(m.plays));
      const app::ReplayVerdict v = check(visits[0]);
      EXPECT_TRUE(v.ok) << v.message;
      EXPECT_EQ(v.plays, m.plays);
    }
  }
}

// A play's line as both tell it, with where the claw went apart: autoplay
// names the body it aimed at and the point it meant, the replay the point
// the claw dropped at.
struct PlayLine {
  std::string rest;
  float x = 0, z = 0;
};

std::vector<PlayLine> play_lines(const std::string& text) {
  std::vector<PlayLine> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("play ")) continue;
    const auto aimed = line.find("aimed at "), open = line.find('(', aimed), close = line.find(')', open);
    if (aimed == std::string::npos || open == std::string::npos || close == std::string::npos) {
      lines.push_back({line});
      continue;
    }
    PlayLine p;
    std::sscanf(line.c_str() + open, "(%f,%f)", &p.x, &p.z);
    p.rest = line.substr(0, aimed) + line.substr(close + 1);
    if (const auto tail = p.rest.find(", end state as recorded"); tail != std::string::npos) p.rest.erase(tail);
    lines.push_back(p);
  }
  return lines;
}

TEST(Replay, ItsVerboseLinesTellEachPlayAsAutoplayDid) {
  struct Case {
    int stage;
    app::RigMode rig;
  };
  for (Case c : {Case{1, app::RigMode::natural}, Case{2, app::RigMode::fair}, Case{3, app::RigMode::rigged},
                 Case{4, app::RigMode::fair}, Case{5, app::RigMode::rigged}}) {
    SCOPED_TRACE("stage " + std::to_string(c.stage));
    app::TempDir dir;
    app::RuntimeOptions options;
    options.data_dir = dir.path();
    auto engine = app::make_engine(options);
    app::Replay visit;
    std::ostringstream autoplay_out;
    {
      app::ReplayRecorder recorder(*engine, [&](const app::Replay& r) { visit = r; });
      app::AutoplayOptions o;
      o.stage = c.stage;
      o.rig = c.rig;
      o.plays = 4;
      app::autoplay(*engine, o, autoplay_out);
      recorder.finish();
    }
    app::TempDir again;
    options.data_dir = again.path();
    auto checker = app::make_engine(options);
    std::ostringstream replay_out;
    ASSERT_TRUE(app::check_replay(*checker, visit, &replay_out).ok);
    const auto played = play_lines(autoplay_out.str()), replayed = play_lines(replay_out.str());
    ASSERT_EQ(replayed.size(), 4u) << replay_out.str();
    ASSERT_EQ(played.size(), replayed.size());
    for (std::size_t i = 0; i < played.size(); ++i) {
      EXPECT_EQ(replayed[i].rest, played[i].rest);
      // Where the claw dropped, inside its travel; autoplay prints the point
      // it meant, which a claw stopped short of it (or led ahead of a moving
      // body) does not reach.
      EXPECT_LE(std::abs(replayed[i].x), 1.8f);
      EXPECT_LE(std::abs(replayed[i].z), 1.8f);
      EXPECT_TRUE(replayed[i].x != 0 || replayed[i].z != 0);
    }
  }
}

TEST(Replay, EachVisitOfARunReplaysOnItsOwn) {
  // The second visit starts from a frame clock well past zero and a purse
  // already spent from: both are carried in its replay.
  app::AutoplayOptions o;
  o.stage = 2;
  o.plays = 4;
  o.visit = 2;
  o.rig = app::RigMode::fair;
  auto two = record(o);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_GT(two[1].clock, 0);
  EXPECT_LT(two[1].coins, two[0].coins);
  for (const app::Replay& r : two) {
    const app::ReplayVerdict v = check(r);
    EXPECT_TRUE(v.ok) << v.message;
    EXPECT_EQ(v.plays, 2);
  }
}

TEST(Replay, AControlMovedByOneFrameDepartsAtItsPlay) {
  auto visits = record(1, app::RigMode::fair, 3, 5);
  ASSERT_EQ(visits.size(), 1u);
  // Let go of the right button of the second play one frame later.
  app::Replay moved = visits[0];
  int seen = 0;
  app::ReplayEvent* release = nullptr;
  for (auto& e : moved.events)
    if (e.kind == app::ReplayEvent::Kind::up && e.name == "RightButton" && ++seen == 2) release = &e;
  ASSERT_NE(release, nullptr);
  const std::uint32_t at = ++release->frame;
  const app::ReplayVerdict v = check(moved);
  EXPECT_FALSE(v.ok);
  EXPECT_FALSE(v.refused);
  EXPECT_EQ(v.departed_play, 2) << v.message;
  EXPECT_EQ(v.plays, 1);
  EXPECT_GE(v.departed_frame, at);
  EXPECT_NE(v.message.find("play 2 departs at frame"), std::string::npos) << v.message;

  // A rig roll edited from fair to a miss departs at the first play.
  app::Replay drawn = visits[0];
  auto roll = std::find_if(drawn.draws.begin(), drawn.draws.end(), [](const app::ReplayDraw& d) { return d.frame > 1; });
  ASSERT_NE(roll, drawn.draws.end());
  ASSERT_LT(roll->value, 2);
  roll->value = 2;
  const app::ReplayVerdict w = check(drawn);
  EXPECT_FALSE(w.ok);
  EXPECT_EQ(w.departed_play, 1) << w.message;
}

TEST(Replay, AReplayFromAnotherBuildOrOfNoMachineIsRefused) {
  auto visits = record(4, app::RigMode::natural, 1);
  ASSERT_EQ(visits.size(), 1u);
  app::Replay other_version = visits[0], other_scenes = visits[0], lobby = visits[0];
  other_version.build.version = "0.0.1";
  other_scenes.build.content = "0123456789abcdef";
  lobby.scene = app::kFirstScene;
  struct Case {
    const app::Replay* replay;
    std::string message;
  };
  for (const Case& c : {Case{&other_version, "recorded by purumochi 0.0.1"}, Case{&other_scenes, "over other scenes"},
                        Case{&lobby, "is not a machine's scene"}}) {
    const app::ReplayVerdict v = check(*c.replay);
    EXPECT_TRUE(v.refused);
    EXPECT_FALSE(v.ok);
    EXPECT_NE(v.message.find(c.message), std::string::npos) << v.message;
  }
}

TEST(ReplayFile, WritesAndReadsBackExactly) {
  auto visits = record(3, app::RigMode::rigged, 2);
  ASSERT_EQ(visits.size(), 1u);
  const std::string text = app::write_replay(visits[0]);
  std::string error;
  auto back = app::read_replay(text, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(app::write_replay(*back), text);
  EXPECT_EQ(back->clock, visits[0].clock);
  ASSERT_FALSE(back->frames.empty());
  EXPECT_EQ(back->frames[0].dt, visits[0].frames[0].dt);
  // Names with spaces and '%' survive in one word.
  app::Replay named = *back;
  named.events.push_back({named.end, app::ReplayEvent::Kind::note, "a b%c", 3, 0});
  auto again = app::read_replay(app::write_replay(named), error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->events.back().name, "a b%c");
}

TEST(ReplayFile, ADamagedFileIsRefusedWithTheLineAtFault) {
  auto visits = record(1, app::RigMode::natural, 1);
  ASSERT_EQ(visits.size(), 1u);
  const std::string good = app::write_replay(visits[0]);
  std::string error;
  // Cut anywhere short of its end, a replay is refused, never half read.
  for (std::size_t n = 0; n < good.size(); ++n) {
    EXPECT_FALSE(app::read_replays(good.substr(0, n), error)) << "cut at " << n;
    EXPECT_FALSE(error.empty());
  }
  struct Case {
    std::string from, to, message;
  };
  const std::string header = "purumochi-replay 1\n";
  const std::vector<Case> cases = {
      {header, "purumochi-replay 2\n", "line 1: replay format 2; this build reads format 1"},
      {header, "hello\n", "line 1: not a purumochi replay"},
      {"scene stage1_n\n", "scene stage1_n\nbogus 1\n", "line 4: 'bogus 1' is not a replay line"},
      {"frames ", "frames x", "a bad run of frames"},
      {"down 30 ", "down 3x ", "'3x' is not a frame number"},
      {"down 30 PayButton ", "down 30 PayButton zz", "a bad state hash"},
      {"\nend ", "\nend 1", "the end is at frame"},
      {"\nend ", "\ndraws 0 1\nend ", "comes after frame"},
      {"coins ", "coins -", "a bad coin balance"},
      {"frames ", "frames 864001 3c888889\nframes ", "more than 864000 frames"},
  };
  for (const Case& c : cases) {
    std::string text = good;
    const auto at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    EXPECT_FALSE(app::read_replays(text, error)) << c.to;
    EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
  }
  // In a file of two visits, the fault is named by its visit and its line in the file.
  std::string two = good + good;
  two.replace(two.rfind("scene "), 6, "scene\t");
  EXPECT_FALSE(app::read_replays(two, error));
  const int lines = static_cast<int>(std::count(good.begin(), good.end(), '\n'));
  EXPECT_NE(error.find("visit 2, line " + std::to_string(lines + 3)), std::string::npos) << error;
}

TEST(ReplayShelf, KeepsTheNewestWithinItsBounds) {
  app::TempDir dir;
  app::Replay r;
  r.scene = "stage1_n";
  r.frames = {{10, 1.0f / 60}};
  r.end = 10;
  const auto size = app::write_replay(r).size();
  std::string error;
  // At most three files.
  app::ReplayShelf three(dir.path() / "a", 3, 1 << 20);
  for (int i = 0; i < 5; ++i) ASSERT_FALSE(three.put(r, error).empty()) << error;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path() / "a")) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"visit-000003.replay", "visit-000004.replay", "visit-000005.replay"}));
  // At most two files' bytes; the newest is kept whatever its size.
  app::ReplayShelf bytes(dir.path() / "b", 10, 2 * size);
  for (int i = 0; i < 4; ++i) bytes.put(r, error);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "b"), {}), 2);
  app::ReplayShelf tiny(dir.path() / "c", 10, 1);
  tiny.put(r, error);
  const auto newest = tiny.put(r, error);
  EXPECT_TRUE(std::filesystem::exists(newest));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "c"), {}), 1);
  // A directory that cannot be made is an error, not a crash.
  std::ofstream(dir.path() / "file") << "x";
  app::ReplayShelf blocked(dir.path() / "file" / "replays");
  EXPECT_TRUE(blocked.put(r, error).empty());
  EXPECT_NE(error.find("cannot make"), std::string::npos) << error;
}

}  // namespace
