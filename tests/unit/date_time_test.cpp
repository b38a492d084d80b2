/*
 * Checks parsing, printing and arithmetic of civil date-times through their public results. Tests
 * build dates with one helper that turns an invalid date into a test failure, then compare whole
 * values, or single fields when a mismatch should name the field. The parse tests pin the accepted
 * grammar from both sides, and the arithmetic tests rest on spans counted in microseconds. The
 * tests share no state, so they can run in any order.
 */
#include "engine/date_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pm::CivilTime;
using pm::DateTime;
using pm::parse_date_time;
using pm::TimeSpan;

// EXPECT_TRUE reports an impossible date but lets the test go on, so value_or supplies a default
// value instead of reading an empty optional.
DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  auto t = DateTime::from_civil({y, mo, d, h, mi, s, 0});
  EXPECT_TRUE(t) << y << "-" << mo << "-" << d;
  return t.value_or(DateTime());
}

// Compares field by field, so that a failure names the wrong field; `what` tells which case of a
// table it came from.
void expect_civil(const CivilTime& got, const CivilTime& want, const std::string& what) {
  EXPECT_EQ(got.year, want.year) << what;
  EXPECT_EQ(got.month, want.month) << what;
  EXPECT_EQ(got.day, want.day) << what;
  EXPECT_EQ(got.hour, want.hour) << what;
  EXPECT_EQ(got.minute, want.minute) << what;
  EXPECT_EQ(got.second, want.second) << what;
  EXPECT_EQ(got.micro, want.micro) << what;
}

TEST(DateTimeParse, AcceptsTheEndpointAndIsoForms) {
  struct Case {
    std::string text;
    CivilTime want;
  };
  // An offset is accepted but does not shift the clock: 05:06:07.5+09:00 stays 05:06:07 with
  // 500000 micros. A seventh fraction digit is dropped, so .1234567 gives 123456.
  const std::vector<Case> cases = {
      {"2026-12-23 19:00:00", {2026, 12, 23, 19, 0, 0, 0}},
      {"2026/01/05 07:08:09", {2026, 1, 5, 7, 8, 9, 0}},
      {"  2024-02-29 23:59:59 \t", {2024, 2, 29, 23, 59, 59, 0}},
      {"2026-12-23 19:00:00\n", {2026, 12, 23, 19, 0, 0, 0}},
      {"2026-12-23 19:00:00\r\n", {2026, 12, 23, 19, 0, 0, 0}},
      {"0001-01-01 00:00:00", {1, 1, 1, 0, 0, 0, 0}},
      {"9999-12-31 23:59:59", {9999, 12, 31, 23, 59, 59, 0}},
      {"2000-02-29T12:34:56", {2000, 2, 29, 12, 34, 56, 0}},
      {"2026-03-04T05:06:07Z", {2026, 3, 4, 5, 6, 7, 0}},
      {"2026-03-04T05:06:07.5+09:00", {2026, 3, 4, 5, 6, 7, 500000}},
      {"2026-03-04T05:06:07.1234567-0500", {2026, 3, 4, 5, 6, 7, 123456}},
      {"2026-03-04T05:06:07,25-05", {2026, 3, 4, 5, 6, 7, 250000}},
  };
  // ASSERT stops at the first refused text, because the next line reads the optional.
  for (const auto& c : cases) {
    auto t = parse_date_time(c.text);
    ASSERT_TRUE(t) << "refused: '" << c.text << "'";
    expect_civil(t->civil(), c.want, c.text);
  }
}

TEST(DateTimeParse, RefusesMalformedAndOutOfRangeTexts) {
  // Many entries are near misses of accepted forms: one line end may follow the text but not two,
  // fractions and zones need the T form, T needs dashes, and eight fraction digits are one too
  // many.
  const std::vector<std::string> refused = {
      "",
      "   \n",
      "2026-12-23",
      "2026-12-23 19:00",
      "26-12-23 19:00:00",
      "2026-13-01 00:00:00",
      "2026-00-10 00:00:00",
      "2026-02-29 00:00:00",
      "2024-02-30 00:00:00",
      "2026-04-31 00:00:00",
      "0000-01-01 00:00:00",
      "2026-12-23 24:00:00",
      "2026-12-23 23:60:00",
      "2026-12-23 23:59:60",
      "2026-12-23 19:00:00x",
      "2026-12-23 19:00:00 PM",
      "2026-12-23 19:00:00\n\n",
      "2026-1-23 19:00:00",
      "2026-12/23 19:00:00",
      "2026/12/23T19:00:00",
      "2026-12-23 19:00:00Z",
      "2026-12-23 19:00:00.5",
      "2026-12-23T19:00:00+9",
      "2026-12-23T19:00:00+24:00",
      "2026-12-23T19:00:00+09:60",
      "2026-12-23T19:00:00+09:",
      "2026-12-23T19:00:00Q",
      "2026-12-23T19:00:00.",
      "2026-12-23T19:00:00.12345678",
      "2026-12-23T19:00:00Z junk",
      "<html>2026-12-23 19:00:00</html>",
  };
  for (const auto& text : refused) EXPECT_FALSE(parse_date_time(text)) << "accepted: '" << text << "'";
}

TEST(DateTimeText, RoundTripsThroughParse) {
  const DateTime t = at(987, 6, 5, 4, 3, 2);
  EXPECT_EQ(t.text(), "0987-06-05 04:03:02");
  // A refused parse yields an empty optional, which never equals t, so this line also checks that
  // the text was accepted.
  EXPECT_EQ(parse_date_time(t.text()), t);
}

TEST(DateTimeArithmetic, DailyCheckSpans) {
  // Four hours after 19:00 is 23:00, an hour before the next midnight.
  const DateTime evening = at(2026, 12, 23, 19).plus_hours(4);
  EXPECT_EQ(evening, at(2026, 12, 23, 23));
  const TimeSpan left = evening.date().plus_days(1) - evening;
  EXPECT_EQ(left.days(), 0);
  EXPECT_EQ(left.hours(), 1);
  EXPECT_EQ(left.minutes(), 0);
  EXPECT_EQ(left.seconds(), 0);

  // At midnight itself, the next midnight is a whole day away.
  const DateTime midnight = at(2026, 12, 24);
  EXPECT_EQ(midnight.date(), midnight);
  const TimeSpan day = midnight.date().plus_days(1) - midnight;
  EXPECT_EQ(day.days(), 1);
  EXPECT_EQ(day.hours() + day.minutes() + day.seconds(), 0);

  // A clock difference read backwards has every component negative.
  const TimeSpan back = at(2026, 12, 23, 19) - at(2026, 12, 24, 21, 30, 15);
  // The whole difference is minus 1 day 2:30:15. Each component is cut toward zero; rounding down
  // would give -2 days and a positive rest.
  EXPECT_EQ(back.days(), -1);
  EXPECT_EQ(back.hours(), -2);
  EXPECT_EQ(back.minutes(), -30);
  EXPECT_EQ(back.seconds(), -15);
}

TEST(DateTimeArithmetic, CrossesMonthYearAndLeapDays) {
  EXPECT_EQ(at(2026, 12, 31, 23).plus_hours(2), at(2027, 1, 1, 1));
  EXPECT_EQ(at(2026, 1, 31, 12).plus_days(1), at(2026, 2, 1, 12));
  EXPECT_EQ(at(2024, 2, 28).plus_days(1), at(2024, 2, 29));
  EXPECT_EQ(at(2024, 2, 29).plus_days(1), at(2024, 3, 1));
  EXPECT_EQ(at(2026, 2, 28).plus_days(1), at(2026, 3, 1));
  EXPECT_EQ(at(2100, 2, 28).plus_days(1), at(2100, 3, 1));  // not a leap year
  EXPECT_EQ((at(2025, 1, 1) - at(2024, 1, 1)).days(), 366);
  // Any 400 Gregorian years hold 400 * 365 + 97 = 146097 days; 2100, 2200 and 2300 have no leap
  // day here, but 2400 does.
  EXPECT_EQ((at(2401, 1, 1) - at(2001, 1, 1)).days(), 146097);
  EXPECT_EQ((at(1970, 1, 1) - at(1, 1, 1)).days(), 719162);
  expect_civil(at(2024, 2, 29, 23, 59, 59).plus({TimeSpan::kSecond}).civil(), {2024, 3, 1, 0, 0, 0, 0}, "leap day end");
}

TEST(DateTimeArithmetic, SpanDropsFractionsOfSeconds) {
  const auto a = parse_date_time("2026-01-01T00:00:00.9");
  const auto b = parse_date_time("2026-01-01T00:01:02.1");
  ASSERT_TRUE(a && b);
  const TimeSpan span = *b - *a;
  // 62.1 s minus 0.9 s is 61.2 s, which reads as 1 minute 1 second. Subtracting the seconds fields
  // alone would give 2.
  EXPECT_EQ(span.micros, 61 * TimeSpan::kSecond + 200000);
  EXPECT_EQ(span.minutes(), 1);
  EXPECT_EQ(span.seconds(), 1);
}

TEST(DateTimeNow, LocalNowIsAPlausibleCivilTime) {
  const DateTime now = pm::local_now();
  EXPECT_GE(now.civil().year, 2020);
  // text() prints no fraction, so the micros are taken off before the comparison; otherwise it
  // would fail at nearly every moment.
  EXPECT_EQ(parse_date_time(now.text()), now.plus({-now.civil().micro}));
}

}  // namespace
