/*
 * Checks that floats print in their shortest plain form and that parsing accepts a text only as a
 * whole.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/text_format.h"

namespace {

TEST(TextFormat, NumbersArePlainAndShortest) {
  struct Case {
    float value;
    const char* text;
  };
  // Negative zero loses its sign, and 1e8 is written out without an exponent.
  const Case cases[] = {{20.0f, "20"}, {-0.0f, "0"}, {0.5f, "0.5"}, {86.0f, "86"}, {0.1f, "0.1"},
                        {1e8f, "100000000"}, {-3.25f, "-3.25"}};
  for (const auto& c : cases) EXPECT_EQ(pm::format_number(c.value), c.text) << c.value;
}

TEST(TextFormat, WholeTextsOnly) {
  EXPECT_EQ(pm::parse_int("-17"), -17);
  EXPECT_EQ(pm::parse_int("2147483647"), std::numeric_limits<int>::max());
  // 2147483648 is one past the largest int and must be refused, not wrapped.
  for (const char* bad : {"", " 1", "1 ", "+1", "1.0", "2147483648", "0x10", "--1"})
    EXPECT_FALSE(pm::parse_int(bad).has_value()) << bad;
  EXPECT_EQ(pm::parse_float("1E+07"), 1e7f);
  for (const char* bad : {"", " 2", "2 ", "2x", "+2"}) EXPECT_FALSE(pm::parse_float(bad).has_value()) << bad;
}

}  // namespace
