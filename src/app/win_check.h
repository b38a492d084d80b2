// Whether a player's replay proves its wins: re-simulated headless on a
// fresh store, as `purumochi replay` does, every play's end state must come
// out as recorded, and the prizes the chute counted on the way are its wins.
// What a player's game cannot have written is refused before it runs: hand-set
// values (only autoplay notes them) and more than one visit.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pm::app {

struct WinCheck {
  bool verified = false;
  int plays = 0;
  int wins = 0;        // prize copies the visit added to the tally
  std::string reason;  // why it is not verified
};

// The largest replay text a player may send for one visit's wins.
inline constexpr std::size_t kLargestWinReplay = 60 * 1024;

WinCheck check_wins(std::string_view text, const std::filesystem::path& resources);

}  // namespace pm::app
