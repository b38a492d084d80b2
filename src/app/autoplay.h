// `purumochi autoplay`: real plays through a machine scene, made the way a
// player makes them. It pays at the pay control, holds the right button and
// then the back button for as long as it takes to bring the claw over a
// chosen body, waits for the claw to come home and closes the panels; one
// line per play and the totals tell what the physics and the rig did.
//
// Every frame it also checks every body: none may leave the cabinet (or the
// chute below it), sink through a floor or get a non-finite position.
#pragma once

#include <cstdint>
#include <ostream>

#include "engine/engine.h"

namespace pm::app {

enum class RigMode { natural, fair, rigged };

struct AutoplayOptions {
  int stage = 1;
  int plays = 20;
  std::uint64_t seed = 1;
  RigMode rig = RigMode::natural;
  bool quiet = false;  // totals only
};

struct AutoplayTotals {
  int plays = 0;
  int delivered = 0;  // plays in which at least one body reached the chute
  int win_panels = 0, miss_panels = 0;
  int stuck = 0;      // plays that did not end within their time
  int escaped = 0, sunk = 0, non_finite = 0;  // bodies found out of place, counted once each
  int errors = 0;
  double simulated_seconds = 0, wall_seconds = 0;
};

// Plays options.plays plays on a fresh launch of `engine`; prints a line per
// play (unless quiet) and the totals. Restocks by entering the machine again
// every kPlaysPerVisit plays, as a player leaving and coming back would.
AutoplayTotals autoplay(Engine& engine, const AutoplayOptions& options, std::ostream& out);

inline constexpr int kPlaysPerVisit = 10;

}  // namespace pm::app
