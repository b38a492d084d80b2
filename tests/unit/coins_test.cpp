/*
 * Turns coin balances into text and back and expects the same number at the end. Whole balances
 * have to come out as plain digits, while the reader also takes exponent forms. Empty and refused
 * texts both give an empty optional, so the log passed to the reader is what tells them apart: it
 * stays empty for the first and gets one line for the second.
 */
#include "data/coins.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/log.h"
#include "engine/text_format.h"

namespace {

TEST(CoinText, BalancesRoundTripExactlyInPlainDecimal) {
  const float balances[] = {0.0f, 1.0f, 20.0f, 25.0f, 9999999.0f, 10000000.0f, 16777216.0f,
                            16777218.0f,  // the float next to 16777217, which floats cannot hold
                            123456792.0f, 3.4e38f, 0.5f};
  for (float b : balances) {
    const std::string text = pm::data::coin_text(b);
    pm::Log log;
    const std::optional<double> back = pm::data::read_coin_text(text, &log);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(*back, b) << text;
    EXPECT_TRUE(log.lines().empty()) << text;
    // Only whole balances must do without a point or exponent; 0.5 needs its point.
    if (b == std::floor(b)) {
      EXPECT_EQ(text.find_first_of(".eE"), std::string::npos) << text;
    }
  }
}

// Above 2^24 a float drops single coins; the balance holds every whole number
// to 2^53, and every balance a float holds keeps the text it always had.
TEST(CoinText, WholeBalancesAboveFloatPrecisionAreExact) {
  for (double b : {16777217.0, 16777219.0, 123456789.0, 4294967297.0, 9007199254740991.0, 9007199254740992.0}) {
    const std::string text = pm::data::coin_text(b);
    EXPECT_EQ(text.find_first_of(".eE"), std::string::npos) << text;
    EXPECT_EQ(pm::data::read_coin_text(text, nullptr), b) << text;
    // For the last value, 2^53, adding one rounds back to 2^53, so this compares the same number
    // again. For the others it is a real neighbour.
    EXPECT_EQ(pm::data::read_coin_text(pm::data::coin_text(b + 1), nullptr), b + 1) << "one coin more";
  }
  EXPECT_EQ(pm::data::coin_text(16777217.0), "16777217");
  // Widening 0.1f to double exposes digits beyond the float's precision; the text must still be
  // the short one of the float.
  for (float f : {16777216.0f, 16777218.0f, 123456792.0f, 3.4e38f, 0.1f, 0.5f, 1e-3f})
    EXPECT_EQ(pm::data::coin_text(static_cast<double>(f)), pm::format_number(f)) << f;
  // Exponent texts an earlier version stored keep their float reading.
  EXPECT_EQ(pm::data::read_coin_text("1.2345679E+08", nullptr), 123456792.0);
}

TEST(CoinText, ShortestText) {
  EXPECT_EQ(pm::data::coin_text(20.0f), "20");
  EXPECT_EQ(pm::data::coin_text(25.0f), "25");
  EXPECT_EQ(pm::data::coin_text(12345678.0f), "12345678");
  EXPECT_EQ(pm::data::coin_text(16777217.0f), "16777216");  // rounds to the nearest float
  EXPECT_EQ(pm::data::coin_text(0.5f), "0.5");
  EXPECT_EQ(pm::data::coin_text(-0.0f), "0");
}

TEST(CoinText, Readout) {
  EXPECT_EQ(pm::data::coin_readout(20.0f), "コイン:20");
  EXPECT_EQ(pm::data::coin_readout(10000000.0f), "コイン:10000000");
}

TEST(CoinRead, EarlierExponentTextsStillRead) {
  EXPECT_EQ(pm::data::read_coin_text("1E+07", nullptr), 10000000.0f);
  EXPECT_EQ(pm::data::read_coin_text("1.234568E+08", nullptr), 123456800.0f);
  // The reader sets no lower bound: a negative balance is read as it stands.
  EXPECT_EQ(pm::data::read_coin_text("-3", nullptr), -3.0f);
}

TEST(CoinRead, EmptyIsFirstRunWithoutDiagnostic) {
  pm::Log log;
  EXPECT_EQ(pm::data::read_coin_text("", &log), std::nullopt);
  EXPECT_TRUE(log.lines().empty());
}

TEST(CoinRead, RefusedTextsLogOneLineNamingThem) {
  // Surrounding spaces, a leading plus, hex and a decimal comma are all refused, as is 1e999,
  // which is beyond the range of a double.
  for (const char* text : {"abc", "nan", "NaN", "inf", "-inf", "infinity", "1e999", " 20", "20 ", "20x", "+20",
                           "0x14", "1,5"}) {
    pm::Log log;
    EXPECT_EQ(pm::data::read_coin_text(text, &log), std::nullopt) << text;
    ASSERT_EQ(log.lines().size(), 1u) << text;
    EXPECT_NE(log.lines()[0].find(std::string("'") + text + "'"), std::string::npos) << log.lines()[0];
  }
  // The log is optional, and a refusal without one still returns empty.
  EXPECT_EQ(pm::data::read_coin_text("abc", nullptr), std::nullopt);
}

TEST(CoinRead, HugeGarbageIsLoggedShort) {
  pm::Log log;
  const std::string junk(100000, 'x');
  EXPECT_EQ(pm::data::read_coin_text(junk, &log), std::nullopt);
  ASSERT_EQ(log.lines().size(), 1u);
  // The log line may quote only a part of the 100000 characters.
  EXPECT_LT(log.lines()[0].size(), 200u);
}

}  // namespace
