// `purumochi replay FILE`: re-simulates every visit in a replay file headless
// and checks each play's end state, on a fresh store of its own.
#include <CLI/CLI.hpp>
#include <fstream>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>

#include "app/command_line.h"
#include "app/command_options.h"
#include "app/replay_check.h"
#include "app/replay_picture.h"

namespace pm::app {

namespace {

// A replay is a few KB a play: anything far larger is not one.
constexpr std::uintmax_t kLargestReplay = 64ull << 20;

// Filled during parsing and only read afterwards. `engine.data_dir` is never set here, as the
// command offers no --data-dir: both paths run on temporary stores.
struct ReplayCommand {
  EngineOptions engine;
  std::string file;
  bool verbose = false;
  std::string picture;  // a moving picture of a play, when set
  // 0 stands for no --play given, since the option itself accepts only 1 and up.
  int play = 0;
  std::optional<Vec2> size;
};

// Renders one play of `visit` on a new engine. `temp` is declared before the engine so that it is
// destroyed after it.
int picture(const ReplayCommand& c, const Replay& visit, std::ostream& out, std::ostream& err) {
  TempDir temp;
  RuntimeOptions runtime = c.engine.runtime;
  runtime.data_dir = temp.path();
  auto engine = make_engine(runtime);
  PictureRequest request;
  request.file = c.picture;
  request.play = c.play;
  // Without --size the request keeps its own default.
  if (c.size) request.size = *c.size;
  const PictureResult r = write_replay_picture(*engine, visit, request);
  if (!r.error.empty()) {
    err << "purumochi replay: no picture written: " << r.error << "\n";
    return 1;
  }
  char line[160];
  // The size is rounded up to whole KB: 1 byte gives 1 and 2049 bytes give 3.
  std::snprintf(line, sizeof line, "wrote %s (%dx%d, %d frames, %.1f s, %zu KB) in %.1f s\n", c.picture.c_str(),
                static_cast<int>(request.size.x), static_cast<int>(request.size.y), r.frames, r.seconds,
                (r.bytes + 1023) / 1024, r.wall_seconds);
  out << line;
  return 0;
}

// Returns 0 only when the file was read and every visit checked out, or when the picture was
// written; otherwise 1.
int replay(const ReplayCommand& c, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(c.file, ec);
  if (ec) {
    err << "purumochi replay: cannot read " << c.file << ": " << ec.message() << "\n";
    return 1;
  }
  // Tested before the read below, which takes the whole file into memory. The limit is 64 MiB,
  // 67108864 bytes, and a file of exactly that size still passes.
  if (size > kLargestReplay) {
    err << "purumochi replay: " << c.file << " is " << size << " bytes, too large for a replay\n";
    return 1;
  }
  std::ifstream in(c.file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  auto visits = read_replays(text.str(), error);
  if (!visits) {
    err << "purumochi replay: " << c.file << " is not a replay this build can read: " << error << "\n";
    return 1;
  }
  // With --picture nothing is checked: the last visit is drawn and the verdict loop below is
  // skipped.
  if (!c.picture.empty()) return picture(c, visits->back(), out, err);
  int status = 0;
  // Each visit gets a new directory and engine, so no progress carries from one into the next. A
  // bad visit sets `status` to 1 and the loop goes on, so one run reports on them all.
  for (std::size_t i = 0; i < visits->size(); ++i) {
    const Replay& visit = (*visits)[i];
    TempDir temp;  // never the player's own progress
    RuntimeOptions runtime = c.engine.runtime;
    runtime.data_dir = temp.path();
    auto engine = make_engine(runtime);
    const std::string name = "visit " + std::to_string(i + 1) + " (" + visit.scene + ")";
    const ReplayVerdict v = check_replay(*engine, visit, c.verbose ? &out : nullptr);
    // A refusal goes to `err`, while a visit that ran but did not match is a result of the check
    // and goes to `out`. Both make the exit status 1.
    if (v.refused) {
      err << "purumochi replay: " << name << " refused: " << v.message << "\n";
      status = 1;
      continue;
    }
    if (!v.ok) {
      out << name << ": " << v.message << "\n";
      status = 1;
      continue;
    }
    char figures[96];
    std::snprintf(figures, sizeof figures, "%.0f s simulated in %.2f s", v.simulated_seconds, v.wall_seconds);
    out << name << ": " << v.plays << " plays as recorded, " << figures << "\n";
  }
  return status;
}

}  // namespace

// The shared options are added one by one rather than with add_engine_options(), which would add
// --data-dir and a second --verbose; CLI11 throws when an option name is added twice.
CommandRun add_replay_command(CLI::App& cmd) {
  auto c = std::make_shared<ReplayCommand>();
  cmd.add_option("FILE", c->file, "a replay file (a visit's own, or what autoplay --record wrote)")
      ->required()
      ->type_name("FILE");
  cmd.add_flag("--verbose", c->verbose, "print a line for each play as it is checked");
  cmd.add_option("--picture", c->picture, "write a play of the last visit as an animated WebP to OUT")
      ->type_name("OUT");
  cmd.add_option("--play", c->play, "the play --picture shows, 1 onwards (default: the last)")
      ->type_name("N")
      ->check(whole_number(1, 100000));
  add_size_option(cmd, c->size, "the picture's size in pixels (default 270x480)");
  add_config_option(cmd, c->engine);
  add_resources_option(cmd, c->engine);
  add_lang_option(cmd, c->engine);
  return [c](std::ostream& out, std::ostream& err) { return replay(*c, out, err); };
}

}  // namespace pm::app
