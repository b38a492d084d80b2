/*
 * Answers machine and prize lookups from one table, parsed from the built-in text on first use and
 * not changed afterwards, so the pointers and references handed out last until the program ends.
 * Stages, positions and slots count from 1 and are range-checked before they become vector
 * indexes. A fault in the text leaves the table empty: stage_count() is then 0 and no machine or
 * prize is found.
 */
#include "data/catalogue.h"

#include <array>


namespace pm {
extern const char* const kMachinesFileText;
}

namespace pm::data {
namespace {

constexpr std::array<std::string_view, kPrizesPerStage> kRankTags{"E", "D", "C", "B", "A", "S"};

// The machines file as built into the game; the build refuses a file whose
// rows do not count up, and a unit test reads it whole.
const MachineTable& table() {
  static const MachineTable t = read_machine_table(kMachinesFileText, "scenes/machines.data");
  return t;
}

bool valid_stage(int stage) { return stage >= 1 && stage <= stage_count(); }

}  // namespace

const std::string& machine_table_error() { return table().error; }

int stage_count() { return static_cast<int>(table().machines.size()); }
int catalogue_slots() { return stage_count() * kPrizesPerStage; }

const std::vector<Machine>& machines() { return table().machines; }

const Machine* machine(int stage) {
  return valid_stage(stage) ? &machines()[static_cast<std::size_t>(stage - 1)] : nullptr;
}

const Machine* machine_for_scene(std::string_view scene) {
  for (const Machine& m : machines())
    if (m.scene == scene) return &m;
  return nullptr;
}

const Prize* prize_at(int stage, int position) {
  const Machine* m = machine(stage);
  if (!m || position < 1 || position > kPrizesPerStage) return nullptr;
  return &m->prizes[static_cast<std::size_t>(position - 1)];
}

const Prize* prize(int stage, Rank rank) {
  const Machine* m = machine(stage);
  // The rank's number doubles as the position, E at 1 to S at 6. That fails on a machine of
  // variants, where all six prizes are rank S.
  return m && !m->variants ? prize_at(stage, static_cast<int>(rank)) : nullptr;
}

const Prize* prize_for_slot(int slot) {
  if (slot < 1 || slot > catalogue_slots()) return nullptr;
  // Slots run on from machine to machine in sixes: slot 8 gives 7 / 6 + 1 = stage 2 and 7 % 6 + 1
  // = position 2. This must match the order in which the table reader numbers them.
  return prize_at((slot - 1) / kPrizesPerStage + 1, (slot - 1) % kPrizesPerStage + 1);
}

std::optional<Rank> rank_for_tag(std::string_view tag) {
  for (int i = 0; i < kPrizesPerStage; ++i)
    if (kRankTags[static_cast<std::size_t>(i)] == tag) return static_cast<Rank>(i + 1);
  return std::nullopt;
}

std::string_view rank_tag(Rank rank) {
  int r = static_cast<int>(rank);
  return r >= 1 && r <= kPrizesPerStage ? kRankTags[static_cast<std::size_t>(r - 1)] : std::string_view{};
}

const Prize* prize_for_tag(int stage, std::string_view tag, int variant) {
  const Machine* m = machine(stage);
  if (!m) return nullptr;
  // A variant outside 1..6 ends as nullptr through the position check in prize_at.
  if (m->variants) return tag == rank_tag(Rank::S) ? prize_at(stage, variant) : nullptr;
  std::optional<Rank> rank = rank_for_tag(tag);
  return rank ? prize(stage, *rank) : nullptr;
}

}  // namespace pm::data
