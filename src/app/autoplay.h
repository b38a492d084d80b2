// `purumochi autoplay`: real plays through a machine scene, made the way a
// player makes them. It chooses a body to aim at, pays at the pay control,
// holds the right button and then the back button for as long as it takes
// to bring the claw over the aim, waits for the claw to come home and closes
// the panels; one line per play and the totals tell what the physics and the
// rig did.
//
// Every frame it also watches the claw's catch (a body carried up in its
// arms: where it slipped out, whether it came home and whether the release
// put it in the chute) and checks every body: none may leave the cabinet (or
// the chute below it), sink through a floor or get a non-finite position.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace pm {
class Engine;
}  // namespace pm

namespace pm::app {

enum class RigMode { natural, fair, rigged };
// exact: over the aimed body; noise: that plus a Gaussian error per axis;
// random: anywhere in the claw's travel, whatever lies there.
enum class AimMode { exact, noise, random };
// any: whichever body looks easiest to grab; prize: the easiest of the
// prizes; top: the highest-ranked body in reach (the easiest among equals).
enum class TargetMode { any, prize, top };

inline constexpr int kPlaysPerVisit = 10;

struct AutoplayOptions {
  int stage = 1;
  int plays = 20;
  std::uint64_t seed = 1;
  RigMode rig = RigMode::natural;
  AimMode aim = AimMode::exact;
  float aim_sigma = 0;  // world units, for AimMode::noise
  TargetMode target = TargetMode::any;
  int visit = kPlaysPerVisit;  // plays before the machine is entered afresh
  bool no_slip = false;        // a rigged grip never gives way (ClawArms::slips off)
  bool quiet = false;          // totals only
  bool json = false;           // the totals as one JSON object
};

// Reads one autoplay option (--rig, --aim, --target, --visit, --stage,
// --plays, --seed) into `options`; "" or what is wrong with the value.
std::string parse_autoplay_option(const std::string& name, const std::string& value, AutoplayOptions& options);
bool is_autoplay_option(const std::string& name);

struct AutoplayTotals {
  int plays = 0;
  int delivered = 0;        // plays in which at least one body reached the chute
  int bodies_delivered = 0;
  int prize_plays = 0;      // plays that won at least one prize
  std::array<int, 7> won{};  // prizes won by rank, 1 (E) to 6 (S)
  int win_panels = 0, miss_panels = 0;
  int carried_home = 0;     // catches still in the arms when the claw came home
  int carried_in_chute = 0; // ... that the release put in the chute
  int released_outside = 0; // ... that fell elsewhere
  std::vector<float> slips; // heights at which a catch slipped out before home
  int applause = 0;
  int stuck = 0;            // plays that did not end within their time
  int escaped = 0, sunk = 0, non_finite = 0;  // bodies found out of place, counted once each
  int errors = 0;
  double simulated_seconds = 0, wall_seconds = 0;
  double worst_frame_ms = 0;
};

// Plays options.plays plays on a fresh launch of `engine`; prints a line per
// play (unless quiet) and the totals.
AutoplayTotals autoplay(Engine& engine, const AutoplayOptions& options, std::ostream& out);

// Sets a value of the game that autoplay sets by hand (what: "rig", the
// claw's rig value on a machine that draws none), as a replay sets it again;
// "" or why it cannot. Autoplay tells the engine's tap each time.
std::string apply_autoplay_note(Engine& engine, std::string_view what, int value);

// The totals as text or JSON, as autoplay prints them.
std::string format_totals(const AutoplayOptions& options, const AutoplayTotals& totals);
std::string format_totals_json(const AutoplayOptions& options, const AutoplayTotals& totals);

}  // namespace pm::app
