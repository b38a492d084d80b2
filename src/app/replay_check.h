// Re-simulating a replay: a fresh launch, the visit's scene loaded as it was
// (the frame clock, the purse, the game's draws queued in order, the cosmetic
// seed), then its frames run with the recorded frame times and the controls
// used at their frames. Every recorded state is checked as it comes round;
// the first that differs ends the check, naming its play and frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "app/replay.h"

namespace pm::app {

struct ReplayVerdict {
  bool ok = false;
  bool refused = false;      // not played at all: another build, a scene that will not load
  int plays = 0;             // plays whose end state matched
  int departed_play = 0;     // the first play that departs (0: none)
  std::uint32_t departed_frame = 0;
  std::string message;       // why it departs or was refused
  double simulated_seconds = 0, wall_seconds = 0;
};

// Re-simulates `replay` on `engine`, which should be one made for it alone
// (a store of its own: the launch and the purse are set over it). With
// `verbose`, a line per play as it ends; `after_frame` is told the play under
// way (0 before the first is paid for) after every frame.
ReplayVerdict check_replay(Engine& engine, const Replay& replay, std::ostream* verbose,
                           const std::function<void(int play)>& after_frame = {});

// The same one frame at a time, for a host that shows the re-simulation as
// it goes; `engine` and `replay` must outlive it.
class ReplayRun {
 public:
  ReplayRun(Engine& engine, const Replay& replay);
  ~ReplayRun();
  ReplayRun(const ReplayRun&) = delete;
  ReplayRun& operator=(const ReplayRun&) = delete;

  // Boots and loads the visit's scene; false when refused (finish() says why).
  bool begin();
  // Uses the controls due and runs the next recorded frame; false once the
  // visit is over or has departed.
  bool frame();
  int play() const;  // the play under way, 0 before the first is paid for
  double simulated_seconds() const;  // of the frames run so far
  // The verdict on what has run (the whole visit when frame() ran out).
  ReplayVerdict finish();

 private:
  struct Impl;
  Engine& engine_;
  const Replay& replay_;
  std::unique_ptr<Impl> impl_;
  ReplayVerdict refused_;
};

}  // namespace pm::app
