/*
 * Holds the machines and prizes as constant tables and answers lookups by stage, scene, rank, tag
 * or slot. Prizes lie in slot order, six to a stage, so most lookups check their arguments and
 * then compute a position instead of searching. A compile-time check proves that the rows match
 * this arithmetic. Stage 3 is the exception throughout: its six prizes share one rank and are told
 * apart by variant. Results point into the tables, so they stay valid for the whole run, and a
 * null pointer means no match.
 */
#include "data/catalogue.h"

#include <array>

namespace pm::data {
namespace {

// Row order matters, as machine() reads row stage - 1. The cost appears both as text and as a
// number, and the check below does not compare them, so change both together.
constexpr std::array<Machine, kStageCount> kMachines{{
    {1, "stage1_n", "stage1", "ステージ1 ノーマル台", "消費コイン 1", 1, "商品相場 3コイン", "ステージ1"},
    {2, "stage2_n", "stage2", "ステージ2 レアカプセル台", "消費コイン 1", 1, "商品相場 3コイン", "ステージ2"},
    {3, "stage3_n", "stage3", "ステージ3 S賞確定台", "消費コイン 1", 1, "商品相場 7コイン", "ステージ3"},
    {4, "stage4_n", "stage4", "ステージ4 丸見え台", "消費コイン 1", 1, "商品相場 5コイン", "ステージ4"},
    {5, "stage5_n", "stage5", "ステージ5 アーム最強台", "消費コイン 2", 2, "商品相場 5コイン", "ステージ5"},
}};

// Indexed by slot - 1. Stage 3 holds six colour variants of its S prize where
// the other stages hold ranks E to S.
constexpr std::array<Prize, kCatalogueSlots> kPrizes{{
    {1, 1, Rank::E, 0, "E賞 スライム", "e1", "景品相場 1コイン", 1},
    {2, 1, Rank::D, 0, "D賞 サイリウム", "d1", "景品相場 2コイン", 2},
    {3, 1, Rank::C, 0, "C賞 ハンディ扇風機", "c1", "景品相場 3コイン", 3},
    {4, 1, Rank::B, 0, "B賞 ウッドスピーカー", "b1", "景品相場 4コイン", 4},
    {5, 1, Rank::A, 0, "A賞 デジタル時計", "a1", "景品相場 7コイン", 7},
    {6, 1, Rank::S, 0, "S賞 スマートウォッチ", "s1", "景品相場 10コイン", 10},
    {7, 2, Rank::E, 0, "E賞 アクセサリー", "e2", "景品相場 1コイン", 1},
    {8, 2, Rank::D, 0, "D賞 エッセンシャルオイル", "d2", "景品相場 2コイン", 2},
    {9, 2, Rank::C, 0, "C賞 ヘアアイロン", "c2", "景品相場 3コイン", 3},
    {10, 2, Rank::B, 0, "B賞 美顔ローラー", "b2", "景品相場 4コイン", 4},
    {11, 2, Rank::A, 0, "A賞 有名ブランド帽子", "a2", "景品相場 7コイン", 7},
    {12, 2, Rank::S, 0, "S賞 有名ブランドシャツ", "s2", "景品相場 10コイン", 10},
    {13, 3, Rank::S, 1, "S賞 携帯ゲーム機 カラー1", "6s3", "景品相場 10コイン", 10},
    {14, 3, Rank::S, 2, "S賞 携帯ゲーム機 カラー2", "5s3", "景品相場 10コイン", 10},
    {15, 3, Rank::S, 3, "S賞 携帯ゲーム機 カラー3", "4s3", "景品相場 10コイン", 10},
    {16, 3, Rank::S, 4, "S賞 据え置きゲーム機 カラー1", "3s3", "景品相場 10コイン", 10},
    {17, 3, Rank::S, 5, "S賞 据え置きゲーム機 カラー2", "2s3", "景品相場 10コイン", 10},
    {18, 3, Rank::S, 6, "S賞 据え置きゲーム機 カラー3", "1s3", "景品相場 10コイン", 10},
    {19, 4, Rank::E, 0, "E賞 非常用保存食", "e4", "景品相場 1コイン", 1},
    {20, 4, Rank::D, 0, "D賞 料理温度計", "d4", "景品相場 2コイン", 2},
    {21, 4, Rank::C, 0, "C賞 無煙ロースター", "c4", "景品相場 3コイン", 3},
    {22, 4, Rank::B, 0, "B賞 ホットサンドメーカー", "b4", "景品相場 4コイン", 4},
    {23, 4, Rank::A, 0, "A賞 ハンドブレンダー", "a4", "景品相場 7コイン", 7},
    {24, 4, Rank::S, 0, "S賞 IHクッキングヒーター", "s4", "景品相場 10コイン", 10},
    {25, 5, Rank::E, 0, "E賞 外付けハードディスク", "e5", "景品相場 1コイン", 1},
    {26, 5, Rank::D, 0, "D賞 ゲーミングマウス", "d5", "景品相場 2コイン", 2},
    {27, 5, Rank::C, 0, "C賞 ゲーミングキーボード", "c5", "景品相場 3コイン", 3},
    {28, 5, Rank::B, 0, "B賞 ゲーミングルーター", "b5", "景品相場 4コイン", 4},
    {29, 5, Rank::A, 0, "A賞 ゲーミングモニター", "a5", "景品相場 7コイン", 7},
    {30, 5, Rank::S, 0, "S賞 ゲーミングPC", "s5", "景品相場 10コイン", 10},
}};

// In the order of Rank, so rank r has its tag at index r - 1; both tag lookups rely on this.
constexpr std::array<std::string_view, kPrizesPerStage> kRankTags{"E", "D", "C", "B", "A", "S"};

// The tables must line up with the slot arithmetic the lookups rely on.
constexpr bool tables_consistent() {
  for (int i = 0; i < kStageCount; ++i)
    if (kMachines[i].stage != i + 1) return false;
  for (int i = 0; i < kCatalogueSlots; ++i) {
    const Prize& p = kPrizes[i];
    // Integer division gives the stage: i = 12 must hold slot 13 on stage 12 / 6 + 1 = 3, at
    // position 1.
    if (p.slot != i + 1 || p.stage != i / kPrizesPerStage + 1) return false;
    int position = i % kPrizesPerStage + 1;
    // On stage 3 the position must equal the variant and the rank must be S; elsewhere it must
    // equal the rank's number and the variant must be 0.
    if (p.stage == 3 ? (p.rank != Rank::S || p.variant != position)
                     : (static_cast<int>(p.rank) != position || p.variant != 0))
      return false;
  }
  return true;
}
// A row moved, missing or misnumbered stops the build here instead of making a lookup return the
// wrong prize.
static_assert(tables_consistent());

constexpr bool valid_stage(int stage) { return stage >= 1 && stage <= kStageCount; }

// Does no range check: callers must pass a slot from 1 to kCatalogueSlots.
const Prize& at_slot(int slot) { return kPrizes[static_cast<std::size_t>(slot - 1)]; }

}  // namespace

const Machine* machine(int stage) {
  return valid_stage(stage) ? &kMachines[static_cast<std::size_t>(stage - 1)] : nullptr;
}

const Machine* machine_for_scene(std::string_view scene) {
  for (const Machine& m : kMachines)
    if (m.scene == scene) return &m;
  return nullptr;
}

const Prize* prize(int stage, Rank rank) {
  int r = static_cast<int>(rank);
  // Stage 3 is refused because a rank cannot choose among its six S prizes. The range test on r
  // also catches values cast to Rank from outside the enum.
  if (!valid_stage(stage) || stage == 3 || r < 1 || r > kPrizesPerStage) return nullptr;
  // Stage 4 with rank B (4) gives 3 * 6 + 4 = slot 22.
  return &at_slot((stage - 1) * kPrizesPerStage + r);
}

const Prize* stage3_variant(int variant) {
  if (variant < 1 || variant > kPrizesPerStage) return nullptr;
  // The two stages before it fill slots 1 to 12, so variant 1 is slot 13 and variant 6 is slot 18.
  return &at_slot(2 * kPrizesPerStage + variant);
}

const Prize* prize_for_slot(int slot) {
  return slot >= 1 && slot <= kCatalogueSlots ? &at_slot(slot) : nullptr;
}

// The match is exact, so lower-case letters, an empty tag and kBlankTag all give no rank.
std::optional<Rank> rank_for_tag(std::string_view tag) {
  for (int i = 0; i < kPrizesPerStage; ++i)
    if (kRankTags[static_cast<std::size_t>(i)] == tag) return static_cast<Rank>(i + 1);
  return std::nullopt;
}

std::string_view rank_tag(Rank rank) {
  int r = static_cast<int>(rank);
  // A value outside the enum gives an empty view.
  return r >= 1 && r <= kPrizesPerStage ? kRankTags[static_cast<std::size_t>(r - 1)] : std::string_view{};
}

const Prize* prize_for_tag(int stage, std::string_view tag, int variant) {
  // Variant counts only here; other stages ignore it. An S tag with a variant outside 1 to 6 still
  // gives null, through stage3_variant.
  if (stage == 3) return tag == rank_tag(Rank::S) ? stage3_variant(variant) : nullptr;
  std::optional<Rank> rank = rank_for_tag(tag);
  return rank ? prize(stage, *rank) : nullptr;
}

}  // namespace pm::data
