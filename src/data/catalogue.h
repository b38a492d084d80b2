// The catalogue of the prize machines and their prizes, read from the
// machines file (scenes/machines.data) built into the game.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/machine_table.h"

namespace pm::data {

inline constexpr int kPrizesPerStage = 6;

inline constexpr std::string_view kBlankTag = "hazure";

// Empty when the built-in machines file was read; else why not (the game
// cannot start without its machines, and says so).
const std::string& machine_table_error();

// How many machines there are (the lobby, the book and the tests follow it),
// and so how many tally slots the prizes use: 1..catalogue_slots().
int stage_count();
int catalogue_slots();

// Every machine, machine 1 first.
const std::vector<Machine>& machines();
// Stage 1..stage_count() -> machine; anything else -> nullptr.
const Machine* machine(int stage);
// A scene name of the machine table -> its machine; any other name -> nullptr.
const Machine* machine_for_scene(std::string_view scene);
// A machine of ranks and a rank -> prize; a machine of variants or a bad stage -> nullptr.
const Prize* prize(int stage, Rank rank);
// A machine's prize at position 1..6: its rank on a machine of ranks, its
// variant on a machine of variants; anything else -> nullptr.
const Prize* prize_at(int stage, int position);
// Slot 1..catalogue_slots() -> prize; any other slot -> nullptr.
const Prize* prize_for_slot(int slot);
// The rank whose letter is `tag` ("E" ... "S"), if any.
std::optional<Rank> rank_for_tag(std::string_view tag);
std::string_view rank_tag(Rank rank);

// What the chute records for a body with `tag` on `stage`: on a machine of
// ranks the tag's rank; on a machine of variants only "S" counts, as variant
// `variant` (drawn by the caller); nullptr for anything else.
const Prize* prize_for_tag(int stage, std::string_view tag, int variant);

}  // namespace pm::data
