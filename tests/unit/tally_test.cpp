/*
 * Holds the text form of a tally to its rules: 200 whole numbers in slot order, each followed by a
 * comma, with -1 as the filler. Building and parsing are tested as inverses of each other. Parsing
 * is then fed short, malformed and overlong texts, where the numbers that can be read must survive
 * and the damage must show up in the log handed in by pointer. Most expected texts are put
 * together by the small helpers, so a failure points at a slot rather than at a typing slip.
 */
#include "data/tally.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "engine/log.h"

namespace {

using pm::data::Tally;
using pm::data::kTallySize;

Tally never_won() {
  Tally t;
  t.fill(-1);
  return t;
}

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(TallyText, FirstRunIsMinusOneTwoHundredTimes) {
  const std::string text = pm::data::build_tally_text(never_won());
  // Every "-1," takes three characters, so 200 slots make 600.
  EXPECT_EQ(text.size(), 600u);
  EXPECT_EQ(text, pm::data::never_won_text(kTallySize));
  EXPECT_EQ(pm::data::never_won_text(3), "-1,-1,-1,");
  EXPECT_EQ(pm::data::never_won_text(0), "");
}

TEST(TallyText, EntryLandsInItsSlot) {
  Tally t = never_won();
  t[1] = 3;
  EXPECT_EQ(pm::data::build_tally_text(t), "-1,3," + repeat("-1,", 198));
}

TEST(TallyText, BuildThenParseRoundTrips) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  Tally mixed = never_won();
  mixed[0] = 0;
  mixed[1] = kMin;
  mixed[30] = kMax;
  mixed[101] = 7;
  mixed[102] = 12;
  mixed[199] = -5;
  Tally extremes;
  // Even slots get the largest value and odd ones the smallest, so the widest texts of both signs
  // stand side by side.
  for (int i = 0; i < kTallySize; ++i) extremes[static_cast<std::size_t>(i)] = i % 2 ? kMin : kMax;
  Tally zeros{};
  Tally counting;
  for (int i = 0; i < kTallySize; ++i) counting[static_cast<std::size_t>(i)] = i * 1000 - 1;

  for (const Tally& t : {never_won(), mixed, extremes, zeros, counting}) {
    pm::Log log;
    const std::string text = pm::data::build_tally_text(t);
    EXPECT_EQ(pm::data::parse_tally_text(text, &log), t) << text;
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  }
}

TEST(TallyText, SplitFieldsKeepsEmptyPieces) {
  using V = std::vector<std::string>;
  // A trailing comma yields one last empty piece: n commas make n + 1 pieces.
  EXPECT_EQ(pm::data::split_fields("a,b,"), (V{"a", "b", ""}));
  EXPECT_EQ(pm::data::split_fields(""), (V{""}));
  EXPECT_EQ(pm::data::split_fields(",,"), (V{"", "", ""}));
  EXPECT_EQ(pm::data::split_fields("12"), (V{"12"}));
}

TEST(TallyParse, ExtendedLegacyTextKeepsItsValues) {
  std::string legacy;
  for (int i = 0; i < pm::data::kLegacyTallySize; ++i) legacy += std::to_string(i % 5 == 0 ? i : -1) + ",";
  pm::Log log;
  // Old values must keep their slots, and the added fields must bring the text to 200 or a
  // missing-fields line would be logged.
  const Tally t = pm::data::parse_tally_text(legacy + pm::data::never_won_text(98), &log);
  for (int i = 0; i < kTallySize; ++i) {
    const std::int32_t want = i < pm::data::kLegacyTallySize && i % 5 == 0 ? i : -1;
    EXPECT_EQ(t[static_cast<std::size_t>(i)], want) << "slot " << i;
  }
  EXPECT_TRUE(log.lines().empty());
}

// `fields` followed by "-1," up to the full 200 fields.
std::string padded(const std::string& fields) {
  // Counts commas, not pieces, so `fields` has to end in a comma: "4,5," gives 2 and gets 198
  // more.
  const auto count = static_cast<int>(std::count(fields.begin(), fields.end(), ','));
  return fields + pm::data::never_won_text(kTallySize - count);
}

// Each damaged text keeps its good fields, reads the rest as -1 and logs one line.
TEST(TallyParse, DamagedTextReadsAsMinusOneWithOneLogLine) {
  struct Case {
    std::string text;
    std::string want;  // the tally it should read, as tally text
    std::string line;
  };
  // Missing and malformed fields are counted apart. 101 good fields and "zz" fill 102 slots, which
  // leaves 98 missing and 1 not a number.
  const std::vector<Case> cases = {
      {"", padded(""), "200 of 200 fields missing, 0 not a number; read as -1"},
      {"4,5,", padded("4,5,"), "198 of 200 fields missing, 0 not a number"},
      {"4,5", padded("4,5,"), "198 of 200 fields missing, 0 not a number"},
      {"3,x," + repeat("1,", 198), "3,-1," + repeat("1,", 198), "0 of 200 fields missing, 1 not a number"},
      {repeat("2,", 101) + "zz,", padded(repeat("2,", 101)), "98 of 200 fields missing, 1 not a number"},
      // Not strict decimals: blanks, '+', overflow both ways, a fraction, empty, hex, a lone '-'.
      {" 1,+2,2147483648,-2147483649,1.5,,0x10,-," + repeat("9,", 192), repeat("-1,", 8) + repeat("9,", 192),
       "0 of 200 fields missing, 8 not a number"},
      {"1 ,", padded(""), "199 of 200 fields missing, 1 not a number"},
  };
  for (const Case& c : cases) {
    pm::Log log;
    const Tally t = pm::data::parse_tally_text(c.text, &log);
    EXPECT_EQ(pm::data::build_tally_text(t), c.want) << "text: " << c.text.substr(0, 40);
    ASSERT_EQ(log.lines().size(), 1u) << "text: " << c.text.substr(0, 40);
    EXPECT_NE(log.lines()[0].find(c.line), std::string::npos) << log.lines()[0];
  }
}

TEST(TallyParse, NullLogIsAllowed) {
  // "junk" would give a log line, so this takes the reporting path without a log.
  EXPECT_EQ(pm::data::parse_tally_text("junk", nullptr), never_won());
}

TEST(TallyParse, FieldsPastTheLastSlotAreIgnored) {
  pm::Log log;
  // "bad" sits at index 200, past the last slot, so it is not even counted as malformed.
  const Tally t = pm::data::parse_tally_text(repeat("8,", kTallySize) + "bad,5,6,", &log);
  Tally want;
  want.fill(8);
  EXPECT_EQ(t, want);
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
