// The constant catalogue of the five prize machines and their 30 prizes.
#pragma once

#include <optional>
#include <string_view>

namespace pm::data {

inline constexpr int kStageCount = 5;
inline constexpr int kPrizesPerStage = 6;
inline constexpr int kCatalogueSlots = kStageCount * kPrizesPerStage;  // slots 1..30

// Ranks 1..6 in this order; a prize body carries the rank's letter as its tag.
enum class Rank { E = 1, D, C, B, A, S };
inline constexpr std::string_view kBlankTag = "hazure";

struct Machine {
  int stage;                     // 1..5
  std::string_view scene;        // "stage1_n" ...
  std::string_view picture;      // lobby picture resource, "stage1" ...
  std::string_view title;        // "ステージ1 ノーマル台" ...
  std::string_view cost_text;    // "消費コイン 1"
  int coins_per_play;            // 1, or 2 on stage 5
  std::string_view market_label; // "商品相場 3コイン"
  std::string_view book_title;   // "ステージ1"
};

struct Prize {
  int slot;                      // 1..30: the index into the tally
  int stage;                     // 1..5
  Rank rank;
  int variant;                   // 1..6 on stage 3 (all rank S); 0 elsewhere
  std::string_view name;         // "E賞 スライム"
  std::string_view picture;      // resource name, "e1"
  std::string_view market_text;  // "景品相場 1コイン"
  int sale_price;                // coins the book pays for one copy
};

// Stage 1..5 -> machine; anything else -> nullptr.
const Machine* machine(int stage);
// A scene name of the machine table -> its machine; any other name -> nullptr.
const Machine* machine_for_scene(std::string_view scene);
// Stages 1, 2, 4, 5 and rank -> prize; stage 3 or a bad stage -> nullptr.
const Prize* prize(int stage, Rank rank);
// Stage 3's variant 1..6 -> prize (slots 13..18); anything else -> nullptr.
const Prize* stage3_variant(int variant);
// Slot 1..30 -> prize; slot 0 and 31..199 -> nullptr.
const Prize* prize_for_slot(int slot);
// The rank whose letter is `tag` ("E" ... "S"), if any.
std::optional<Rank> rank_for_tag(std::string_view tag);
std::string_view rank_tag(Rank rank);

// What the chute records for a body with `tag` on `stage`: on stages 1, 2, 4
// and 5 the tag's rank; on stage 3 only "S" counts, as variant `variant` (drawn
// by the caller); nullptr for anything else.
const Prize* prize_for_tag(int stage, std::string_view tag, int variant);

}  // namespace pm::data
