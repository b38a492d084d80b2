// Records every visit to a machine as a replay, watching the engine through
// its tap: a visit opens when a machine's scene replaces another and closes
// when the next scene replaces it, or when the host finishes. Each closed
// visit with at least one play goes to the sink.
//
// A play's end state is the bodies' hash when the next play is paid for (the
// pay control pressed), or when the visit closes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/replay.h"
#include "engine/engine_tap.h"

namespace pm::app {

class ReplayRecorder final : public EngineTap {
 public:
  using Sink = std::function<void(const Replay&)>;
  // Becomes `engine`'s tap until it goes.
  ReplayRecorder(Engine& engine, Sink sink);
  ~ReplayRecorder() override;
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  // Closes the visit under way, if any.
  void finish();
  bool recording() const { return visit_.has_value(); }
  // The visit so far, as if it closed now (nullopt before its first play is
  // paid for): what a play watched again is re-simulated from.
  std::optional<Replay> visit_so_far() const;
  // The plays paid for in the visit under way.
  int plays_so_far() const { return visit_ && paid_ ? static_cast<int>(visit_->plays.size()) + 1 : 0; }

  void scene_replacing(const std::string& name) override;
  void frame_starting(float dt) override;
  void control(const GameObject& control, ControlEvent event) override;
  void drawn(int value) override;
  void noted(std::string_view what, int value) override;

 private:
  Engine& engine_;
  Sink sink_;
  std::optional<Replay> visit_;
  std::uint32_t frames_ = 0;
  bool paid_ = false;
};

// Whether `scene` is one of the machines' scenes.
bool is_machine_scene(std::string_view scene);

// The newest visits' replays in a directory, bounded in count and bytes:
// visit-NNNNNN.replay, numbered up, the oldest removed first.
class ReplayShelf {
 public:
  explicit ReplayShelf(std::filesystem::path dir, std::size_t keep_files = 20, std::uintmax_t keep_bytes = 512 * 1024)
      : dir_(std::move(dir)), keep_files_(keep_files), keep_bytes_(keep_bytes) {}
  // Writes `replay` as the newest; the path, or "" with `error` set.
  std::filesystem::path put(const Replay& replay, std::string& error);
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::size_t keep_files_;
  std::uintmax_t keep_bytes_;
};

}  // namespace pm::app
