/*
 * Builds a replay of each visit to a machine from the engine's tap calls, and keeps replays as
 * numbered files in a bounded directory. scene_replacing() opens a visit with its starting state;
 * later calls append to it, stamped with the running frame count, and do nothing while no visit is
 * open. A press of the pay control ends the play before it, so the play under way is missing from
 * the list until finish() or visit_so_far() adds it.
 */
#include "app/replay_recorder.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <vector>

#include "data/catalogue.h"
#include "data/coins.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "machine/watch_again.h"

namespace pm::app {

bool is_machine_scene(std::string_view scene) {
  for (int stage = 1; stage <= data::stage_count(); ++stage)
    if (const data::Machine* m = data::machine(stage); m && m->scene == scene) return true;
  return false;
}

ReplayRecorder::ReplayRecorder(Engine& engine, Sink sink) : engine_(engine), sink_(std::move(sink)) {
  engine_.set_tap(this);
}

ReplayRecorder::~ReplayRecorder() {
  // Another tap may have been set since; that one is left in place.
  if (engine_.tap() == this) engine_.set_tap(nullptr);
}

void ReplayRecorder::finish() {
  if (!visit_) return;
  Replay visit = std::move(*visit_);
  // The visit is closed before the sink runs, so a finish() called from there finds nothing to
  // hand over twice.
  visit_.reset();
  if (!paid_) return;
  visit.plays.push_back({frames_, bodies_hash(engine_)});
  visit.end = frames_;
  sink_(visit);
}

std::optional<Replay> ReplayRecorder::visit_so_far() const {
  if (!visit_ || !paid_) return std::nullopt;
  // Works on a copy, so that the play under way stays open in the recording itself.
  Replay visit = *visit_;
  visit.plays.push_back({frames_, bodies_hash(engine_)});
  visit.end = frames_;
  return visit;
}

void ReplayRecorder::scene_replacing(const std::string& name) {
  // Has to come first: it closes the old visit with the frame count and paid flag that are reset
  // below.
  finish();
  if (!is_machine_scene(name)) return;
  Replay r;
  r.build = build_identity(engine_.resources());
  r.scene = name;
  // A fresh looks-and-sounds seed per visit, so that a replay shows the same.
  r.cosmetic_seed = static_cast<std::uint64_t>(engine_.cosmetic_random().range(0, INT_MAX));
  engine_.cosmetic_random().reseed(r.cosmetic_seed);
  r.clock = engine_.time();
  r.coins = data::Coins::balance(engine_);
  visit_ = std::move(r);
  frames_ = 0;
  paid_ = false;
}

void ReplayRecorder::frame_starting(float dt) {
  if (!visit_) return;
  ++frames_;
  auto& spans = visit_->frames;
  // Equal frame times share a span: 0.016, 0.016, 0.033 are stored as {2, 0.016}, {1, 0.033}. The
  // comparison is exact because a re-simulation needs the very times recorded.
  if (!spans.empty() && spans.back().dt == dt) ++spans.back().count;
  else spans.push_back({1, dt});
}

void ReplayRecorder::control(const GameObject& control, ControlEvent event) {
  if (!visit_) return;
  // The リプレイ row only shows the play again: the visit does not hold it,
  // and a re-simulation (with no one to show it) has it hidden.
  if (const GameObject* row = control.parent(); row && row->get<machine::WatchAgain>()) return;
  const std::uint64_t state = bodies_hash(engine_);
  if (event == ControlEvent::down && control.name() == kPayControl) {
    // Paid for at frames 10 and 300, the first play is stored here as ending at 300; the first
    // press only sets the flag.
    if (paid_) visit_->plays.push_back({frames_, state});
    paid_ = true;
  }
  ReplayEvent e;
  e.frame = frames_;
  e.kind = event == ControlEvent::down      ? ReplayEvent::Kind::down
           : event == ControlEvent::up_over ? ReplayEvent::Kind::up
                                            : ReplayEvent::Kind::letgo;
  e.name = control.name();
  // An event keeps the low 32 bits of the hash.
  e.state = static_cast<std::uint32_t>(state);
  visit_->events.push_back(std::move(e));
}

void ReplayRecorder::drawn(int value) {
  if (visit_) visit_->draws.push_back({frames_, value});
}

void ReplayRecorder::noted(std::string_view what, int value) {
  if (!visit_) return;
  ReplayEvent e;
  e.frame = frames_;
  e.kind = ReplayEvent::Kind::note;
  e.name = std::string(what);
  e.value = value;
  visit_->events.push_back(std::move(e));
}

std::filesystem::path ReplayShelf::put(const Replay& replay, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir_, ec);
  if (ec) {
    error = "cannot make " + dir_.string() + ": " + ec.message();
    return {};
  }
  struct Kept {
    fs::path path;
    unsigned long number;
    std::uintmax_t size;
  };
  std::vector<Kept> kept;
  for (const auto& entry : fs::directory_iterator(dir_, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("visit-") || !name.ends_with(".replay") || !entry.is_regular_file()) continue;
    // Takes off "visit-" (6) and ".replay" (7): the 19 characters of visit-000042.replay leave
    // "000042".
    const std::string digits = name.substr(6, name.size() - 6 - 7);
    // At most nine digits keeps std::stoul within range, as it throws on overflow.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    kept.push_back({entry.path(), std::stoul(digits), entry.file_size(ec)});
  }
  std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.number > b.number; });
  // Counts on from the highest number found, so gaps are not filled and the new file sorts as the
  // newest.
  const unsigned long number = kept.empty() ? 1 : kept.front().number + 1;
  char name[32];
  std::snprintf(name, sizeof name, "visit-%06lu.replay", number);
  // Written under another name and then renamed, so a half-written replay does not appear as a
  // visit; the scan above passes over names ending in ".part".
  const fs::path path = dir_ / name, part = dir_ / (std::string(name) + ".part");
  const std::string text = write_replay(replay);
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      error = "cannot write " + part.string();
      fs::remove(part, ec);
      return {};
    }
  }
  fs::rename(part, path, ec);
  if (ec) {
    error = "cannot write " + path.string() + ": " + ec.message();
    fs::remove(part, ec);
    return {};
  }
  // The newest first: keep while both bounds hold, the new file always.
  std::uintmax_t bytes = text.size();
  std::size_t files = 1;
  for (const Kept& k : kept) {
    // The new file is already counted, so with the default of 20 at most 19 older ones stay.
    if (files < keep_files_ && bytes + k.size <= keep_bytes_) {
      ++files;
      bytes += k.size;
    } else {
      fs::remove(k.path, ec);
    }
  }
  return path;
}

}  // namespace pm::app
