/*
 * Checks the prize and machine tables through their lookup functions. One test walks the slots and
 * requires the stage, rank, variant and tag lookups to lead back to the same record, by comparing
 * pointers rather than contents. Others pin prices, sample records and machine texts, and the last
 * feeds in keys that must find nothing. Coin amounts written in display texts are parsed back into
 * numbers, so a text and its numeric field cannot drift apart.
 */
#include "data/catalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pm::data::Rank;

// The digits of `text` after its last blank, as a number ("景品相場 10コイン" -> 10).
int number_in(std::string_view text) {
  // With no blank, rfind gives npos and blank + 1 wraps to 0, so the scan starts at the first
  // character.
  const std::size_t blank = text.rfind(' ');
  int n = 0;
  bool any = false;
  for (std::size_t i = blank + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    n = n * 10 + (text[i] - '0');
    any = true;
  }
  // -1 keeps a text without digits there apart from a real 0.
  return any ? n : -1;
}

TEST(Catalogue, EverySlotMapsBackToItself) {
  for (int slot = 1; slot <= pm::data::catalogue_slots(); ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    const pm::data::Prize* p = pm::data::prize_for_slot(slot);
    // ASSERT rather than EXPECT, because the lines below dereference the pointer.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->slot, slot);
    // Six slots to a stage, counted from 1: slot 12 gives 11 / 6 + 1 = 2, slot 13 gives 12 / 6 + 1
    // = 3.
    EXPECT_EQ(p->stage, (slot - 1) / 6 + 1);
    ASSERT_NE(pm::data::machine(p->stage), nullptr);

    const std::string_view tag = pm::data::rank_tag(p->rank);
    EXPECT_EQ(pm::data::rank_for_tag(tag), p->rank);
    // Stage 3 holds six variants of rank S in slots 13 to 18, so the variant is what tells them
    // apart: slot 16 is variant 4.
    if (p->stage == 3) {
      EXPECT_EQ(p->rank, Rank::S);
      EXPECT_EQ(p->variant, slot - 12);
      EXPECT_EQ(pm::data::prize_at(3, p->variant), p);
    } else {
      EXPECT_EQ(p->variant, 0);
      // The rank's number is the place within the stage: slot 9 gives 8 % 6 + 1 = 3, rank C.
      EXPECT_EQ(static_cast<int>(p->rank), (slot - 1) % 6 + 1);
      EXPECT_EQ(pm::data::prize(p->stage, p->rank), p);
    }
    EXPECT_EQ(pm::data::prize_for_tag(p->stage, tag, p->variant), p);

    EXPECT_EQ(p->name.substr(0, tag.size()), tag);
    // Sizes here are UTF-8 bytes: this character takes 3, and the four characters plus blank below
    // take 13.
    EXPECT_EQ(p->name.substr(tag.size(), 3), "賞");
    EXPECT_EQ(p->market_text.substr(0, 13), "景品相場 ");
    EXPECT_EQ(number_in(p->market_text), p->sale_price);
    EXPECT_FALSE(p->picture.empty());
  }
}

TEST(Catalogue, PricesByRank) {
  const std::pair<Rank, int> prices[] = {{Rank::E, 1}, {Rank::D, 2}, {Rank::C, 3},
                                         {Rank::B, 4}, {Rank::A, 7}, {Rank::S, 10}};
  // Stage 3 is left out because prize() returns null there for every rank; the next loop reaches
  // it by variant.
  for (int stage : {1, 2, 4, 5})
    for (auto [rank, price] : prices) EXPECT_EQ(pm::data::prize(stage, rank)->sale_price, price) << stage;
  for (int v = 1; v <= 6; ++v) EXPECT_EQ(pm::data::prize_at(3, v)->sale_price, 10);
  EXPECT_EQ(pm::data::prize(1, Rank::S)->market_text, "景品相場 10コイン");
  EXPECT_EQ(pm::data::prize(4, Rank::A)->market_text, "景品相場 7コイン");
}

TEST(Catalogue, SampleRecords) {
  const pm::data::Prize* first = pm::data::prize_for_slot(1);
  EXPECT_EQ(first->name, "E賞 スライム");
  EXPECT_EQ(first->picture, "e1");
  const pm::data::Prize* v1 = pm::data::prize_at(3, 1);
  EXPECT_EQ(v1->slot, 13);
  EXPECT_EQ(v1->name, "S賞 携帯ゲーム機 カラー1");
  // Stage 3 pictures run opposite to the variants: variant 1 has 6s3, variant 6 has 1s3.
  EXPECT_EQ(v1->picture, "6s3");
  EXPECT_EQ(pm::data::prize_at(3, 6)->picture, "1s3");
  EXPECT_EQ(pm::data::prize_for_slot(30)->name, "S賞 ゲーミングPC");
  EXPECT_EQ(pm::data::prize(5, Rank::S)->picture, "s5");
}

TEST(Catalogue, Machines) {
  for (int stage = 1; stage <= pm::data::stage_count(); ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    const pm::data::Machine* m = pm::data::machine(stage);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->stage, stage);
    EXPECT_EQ(m->scene, "stage" + std::to_string(stage) + "_n");
    EXPECT_EQ(m->picture, "stage" + std::to_string(stage));
    EXPECT_EQ(m->book_title, "ステージ" + std::to_string(stage));
    EXPECT_EQ(m->title.substr(0, m->book_title.size()), m->book_title);
    EXPECT_EQ(pm::data::machine_for_scene(m->scene), m);
    EXPECT_EQ(number_in(m->cost_text), m->coins_per_play);
    EXPECT_EQ(m->coins_per_play, stage == 5 ? 2 : 1);
  }
  EXPECT_EQ(pm::data::machine(3)->title, "ステージ3 S賞確定台");
  EXPECT_EQ(pm::data::machine(3)->market_label, "商品相場 7コイン");
}

TEST(Catalogue, LookupsOutsideTheTablesGiveNothing) {
  const int past = pm::data::stage_count() + 1;
  EXPECT_EQ(pm::data::machine(0), nullptr);
  EXPECT_EQ(pm::data::machine(past), nullptr);
  EXPECT_EQ(pm::data::machine_for_scene("saisyo"), nullptr);
  EXPECT_EQ(pm::data::machine_for_scene(""), nullptr);
  // This is the machine's picture name; its scene is "stage1_n", and a prefix must not match.
  EXPECT_EQ(pm::data::machine_for_scene("stage1"), nullptr);

  // Slots 102 and 199 still fit a 200-field tally but have no prize; 200 is past its end.
  for (int slot : {-1, 0, pm::data::catalogue_slots() + 1, 102, 199, 200}) EXPECT_EQ(pm::data::prize_for_slot(slot), nullptr) << slot;
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(pm::data::prize(3, static_cast<Rank>(r)), nullptr) << r;
  EXPECT_EQ(pm::data::prize(0, Rank::E), nullptr);
  EXPECT_EQ(pm::data::prize(past, Rank::E), nullptr);
  // Rank S is 6, so 7 is the first value beyond the ranks.
  EXPECT_EQ(pm::data::prize(1, static_cast<Rank>(7)), nullptr);
  EXPECT_EQ(pm::data::prize_at(3, 0), nullptr);
  EXPECT_EQ(pm::data::prize_at(3, 7), nullptr);

  EXPECT_EQ(pm::data::prize_for_tag(3, "S", 4), pm::data::prize_for_slot(16));
  EXPECT_EQ(pm::data::prize_for_tag(3, "E", 1), nullptr);
  EXPECT_EQ(pm::data::prize_for_tag(3, "S", 0), nullptr);
  EXPECT_EQ(pm::data::prize_for_tag(3, "S", 7), nullptr);
  EXPECT_EQ(pm::data::prize_for_tag(2, "B", 5), pm::data::prize(2, Rank::B));  // variant ignored off stage 3
  // Runs from 0 to past, so the blank tag is also tried with stages off both ends.
  for (int stage = 0; stage <= past; ++stage)
    EXPECT_EQ(pm::data::prize_for_tag(stage, pm::data::kBlankTag, 1), nullptr) << stage;
  EXPECT_EQ(pm::data::prize_for_tag(1, "s", 0), nullptr);
  EXPECT_EQ(pm::data::prize_for_tag(past, "E", 0), nullptr);

  EXPECT_EQ(pm::data::rank_for_tag("hazure"), std::nullopt);
  EXPECT_EQ(pm::data::rank_for_tag(""), std::nullopt);
  EXPECT_EQ(pm::data::rank_tag(static_cast<Rank>(0)), "");
}

}  // namespace
