// A replay: one visit to a machine, from its scene load to leaving it, as
// what steered it from outside (frame times, controls, the game's draws) and
// checkpoints of the bodies' state to check a re-simulation against.
//
// It is a versioned text, one record a line, in the order things happened;
// every frame number counts the frames started since the scene load. Numbers
// the simulation must get back bit for bit (frame times, the frame clock) are
// written as the hex of their bits.
//
//   purumochi-replay 1
//   build 0.1.0 3f2a...            the game's version, a hash of its scenes
//   scene stage1_n
//   cosmetic 1234                  the looks-and-sounds seed
//   clock 0000000000000000         the frame clock at the load
//   coins 20
//   frames 3 3c888889              3 frames of 1/60 s
//   draws 0 5 17 2                 at frame 0 the source gave 5, 17, 2
//   down 32 PayButton 9a0c11d2     a control pressed (and the bodies' hash then)
//   up 33 PayButton 9a0c11d2       let go over it: a click (letgo: elsewhere)
//   note 40 rig 2                  a value a host set by hand
//   play 1 1210 0123456789abcdef   play 1 ended at frame 1210 with this state
//   end 1300
//
// A replay is only re-simulated by the build that wrote it: another version,
// or the same version over other scenes, would play it differently.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pm {
class Engine;
}  // namespace pm

namespace pm::app {

inline constexpr int kReplayFormat = 1;
// The longest visit a replay may hold: four hours of frames at 60 a second,
// so that no file can keep a re-simulation going for ever.
inline constexpr std::uint32_t kLongestVisitFrames = 4 * 3600 * 60;

// What makes two builds play a replay alike.
struct BuildIdentity {
  std::string version;
  std::string content;  // hex hash of every file under scenes/
  bool operator==(const BuildIdentity&) const = default;
};
// This build over `resources`; the scenes are read once per directory.
BuildIdentity build_identity(const std::filesystem::path& resources);

struct ReplayEvent {
  enum class Kind { down, up, letgo, note };
  std::uint32_t frame = 0;
  Kind kind = Kind::down;
  std::string name;          // the control, or what a note set
  int value = 0;             // a note's value
  std::uint32_t state = 0;   // the bodies' hash (low 32 bits) when a control was used
};

struct ReplayDraw {
  std::uint32_t frame = 0;
  int value = 0;
};

struct ReplayPlay {
  std::uint32_t frame = 0;  // the frame it ended at: the next pay, or the visit's end
  std::uint64_t state = 0;  // the bodies' hash then
};

struct FrameSpan {
  std::uint32_t count = 0;
  float dt = 0;
};

struct Replay {
  BuildIdentity build;
  std::string scene;
  std::uint64_t cosmetic_seed = 0;
  double clock = 0;
  double coins = 0;
  std::vector<FrameSpan> frames;
  std::vector<ReplayDraw> draws;
  std::vector<ReplayEvent> events;
  std::vector<ReplayPlay> plays;
  std::uint32_t end = 0;  // frames in the visit

  std::uint32_t frame_total() const;
};

std::string write_replay(const Replay& replay);
// The replay in `text`, or nullopt with a message naming the line at fault.
std::optional<Replay> read_replay(std::string_view text, std::string& error);
// A file of one or more visits, one after another.
std::optional<std::vector<Replay>> read_replays(std::string_view text, std::string& error);
// "" when `replay` was written by `build`, else why it cannot be played here.
std::string refuse_other_build(const Replay& replay, const BuildIdentity& build);

// A hash of every body's place and turn, in creation order.
std::uint64_t bodies_hash(const Engine& engine);

// The control a play begins with: the recorder closes the last play there.
inline constexpr const char* kPayControl = "PayButton";

}  // namespace pm::app
