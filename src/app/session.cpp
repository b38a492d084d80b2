/*
 * Drives an engine without a window, either to play a short tour or to check the game's data.
 * run_headless_session boots, steps fixed frames and requests one scene after another, reading the
 * state back between steps. check_scenes builds its own engine on a temporary store, runs
 * check_machines_file and then loads each scene in turn. expand_scene needs no engine and prints a
 * scene file after the reader has resolved it. Faults travel as strings, where empty means
 * success, and end up in the exit status.
 */
#include "app/session.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/runtime.h"
#include "content/picture_recipes.h"
#include "data/catalogue.h"
#include "data/coins.h"
#include "data/dosimo.h"
#include "engine/engine.h"
#include "engine/scene_file.h"
#include "ui/ui.h"

namespace pm::app {

namespace {
constexpr float kFrame = 1.0f / 60.0f;

// Simulated time, not real time: 0.5 seconds is 30 frames, run as fast as they go. A fraction of a
// frame is dropped.
void run_seconds(Engine& engine, float seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 60); ++i) engine.run_frame(kFrame);
}

// Slots count from 1. A tally of 0 still counts as a kind won; only a negative value marks a slot
// as not won.
int owned_kinds(const data::Tally& tally) {
  int n = 0;
  for (int slot = 1; slot <= data::catalogue_slots(); ++slot) n += tally[slot] >= 0;
  return n;
}
}  // namespace

int run_headless_session(Engine& engine, std::ostream& out, std::ostream& err) {
  if (std::string e = boot(engine); !e.empty()) {
    err << "purumochi: " << e << "\n";
    return 1;
  }
  run_seconds(engine, 1);
  // May be null when no such component is in the scene; the prize count is then left out of the
  // line.
  auto* holder = engine.find_component<data::dosimo>();
  out << "lobby \"" << engine.active_scene() << "\": " << data::coin_readout(data::Coins::balance(engine));
  if (holder) out << ", prizes won " << owned_kinds(holder->gomi) << " of " << data::catalogue_slots();
  out << "\n";
  for (int stage = 1; stage <= data::stage_count(); ++stage) {
    const data::Machine* m = data::machine(stage);
    // The change is only requested here, so frames have to run before active_scene is read for the
    // printout.
    engine.request_scene(std::string(m->scene));
    run_seconds(engine, 0.5f);
    out << "machine \"" << engine.active_scene() << "\": " << m->title << ", " << m->cost_text << "\n";
  }
  engine.request_scene(kFirstScene);
  run_seconds(engine, 1);
  out << "back in \"" << engine.active_scene() << "\": " << data::coin_readout(data::Coins::balance(engine)) << "\n";
  // Errors pile up in the engine through the whole tour; a single one turns the exit status to 1
  // even though the tour finished.
  auto errors = engine.take_errors();
  for (auto& e : errors) err << "purumochi: " << e << "\n";
  return errors.empty() ? 0 : 1;
}

// Stops at the first fault, going from the file as a whole to its details: readable, parsed, board
// motifs, then each machine's scene.
std::string check_machines_file(const std::filesystem::path& path, const std::vector<std::string>& scenes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + path.string();
  std::ostringstream text;
  text << in.rdbuf();
  const data::MachineTable table = data::read_machine_table(text.str(), path.string());
  if (!table.error.empty()) return table.error;
  if (std::string e = pictures::board_motif_fault(table.machines); !e.empty()) return path.string() + ": " + e;
  for (const data::Machine& m : table.machines)
    if (std::find(scenes.begin(), scenes.end(), m.scene) == scenes.end())
      return path.string() + ": machine " + std::to_string(m.stage) + " plays the scene '" + m.scene +
             "', which is not in scenes/";
  return "";
}

int check_scenes(const std::filesystem::path& resources, std::ostream& out, bool echo_log) {
  require_resources(resources);
  std::vector<std::string> names;
  for (auto& entry : std::filesystem::directory_iterator(resources / "scenes"))
    if (entry.path().extension() == ".scene") names.push_back(entry.path().stem().string());
  // Directory order is unspecified; sorting keeps the report the same from run to run.
  std::sort(names.begin(), names.end());
  // Declared before the engine so that it is destroyed after it: the store is closed by the time
  // its directory is removed.
  TempDir dir;
  RuntimeOptions options;
  options.resources = resources;
  options.data_dir = dir.path();
  options.config_file = std::nullopt;
  options.echo_log = echo_log;
  auto engine = make_engine(options);
  int failed = 0;
  // The machines file as it lies beside the scenes (the game reads the copy it
  // was built with): every row readable, every machine's scene there.
  {
    std::string e = check_machines_file(resources / "scenes" / "machines.data", names);
    out << (e.empty() ? "ok   " : "FAIL ") << "machines.data" << (e.empty() ? "" : ": " + e) << "\n";
    failed += !e.empty();
  }
  for (auto& name : names) {
    // One engine serves all the scenes, each replacing the last. A scene passes when it loads and
    // its first frame leaves no errors; only the first error is printed.
    std::string e = engine->load_scene_now(name);
    if (e.empty()) {
      engine->run_frame(kFrame);
      auto errors = engine->take_errors();
      if (!errors.empty()) e = errors.front();
    }
    out << (e.empty() ? "ok   " : "FAIL ") << name << (e.empty() ? "" : ": " + e) << "\n";
    failed += !e.empty();
  }
  // The extra 1 is the machines file: 12 scenes with one failure print "12 passed, 1 failed".
  out << names.size() + 1 - failed << " passed, " << failed << " failed\n";
  return failed ? 1 : 0;
}

int expand_scene(const std::filesystem::path& resources, const std::string& name, std::ostream& out,
                 std::ostream& err) {
  DataFile file;
  std::string error;
  // The scene is written only after it has been read in full, so a failure leaves nothing on out.
  if (!read_scene_file(resources / "scenes", name, file, error)) {
    err << "purumochi: " << error << "\n";
    return 1;
  }
  out << write_data_file(file);
  return 0;
}

}  // namespace pm::app
