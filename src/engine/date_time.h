// Calendar date-times as a clock shows them (no zone): parsing the date
// endpoint's reply, the arithmetic of the daily check, and the wall clock.
//
// A DateTime is a count of microseconds from 0001-01-01 00:00:00 in the
// proleptic Gregorian calendar, so adding hours and taking differences is
// plain integer arithmetic and the calendar fields are derived on demand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pm {

// A signed span of time in microseconds, with the components a clock shows.
struct TimeSpan {
  std::int64_t micros = 0;
  static constexpr std::int64_t kSecond = 1000000;
  static constexpr std::int64_t kMinute = 60 * kSecond;
  static constexpr std::int64_t kHour = 60 * kMinute;
  static constexpr std::int64_t kDay = 24 * kHour;
  // Whole days, and the hours (0..23), minutes and seconds (0..59) within the
  // last day; fractions of a second are dropped. For negative spans each
  // component is negative or zero, as a clock difference reads.
  std::int64_t days() const { return micros / kDay; }
  int hours() const { return static_cast<int>(micros % kDay / kHour); }
  int minutes() const { return static_cast<int>(micros % kHour / kMinute); }
  int seconds() const { return static_cast<int>(micros % kMinute / kSecond); }
};

struct CivilTime {
  int year = 1, month = 1, day = 1;     // 1..9999, 1..12, 1..31
  int hour = 0, minute = 0, second = 0;
  int micro = 0;                         // 0..999999
};

class DateTime {
 public:
  DateTime() = default;
  // nullopt when a field is out of range (month 13, 31 February, hour 24, ...).
  static std::optional<DateTime> from_civil(const CivilTime& c);
  CivilTime civil() const;

  DateTime plus(TimeSpan span) const { return DateTime(micros_ + span.micros); }
  DateTime plus_hours(int hours) const { return plus({hours * TimeSpan::kHour}); }
  DateTime plus_days(int days) const { return plus({days * TimeSpan::kDay}); }
  // Midnight at the start of this date-time's day.
  DateTime date() const { return DateTime(micros_ - micros_ % TimeSpan::kDay); }
  TimeSpan operator-(const DateTime& o) const { return {micros_ - o.micros_}; }
  auto operator<=>(const DateTime&) const = default;  // NOLINT(modernize-use-nullptr): a false alarm of clang-tidy 14

  // "YYYY-MM-DD HH:MM:SS" (the date endpoint's own format).
  std::string text() const;
  std::int64_t micros() const { return micros_; }

 private:
  explicit DateTime(std::int64_t micros) : micros_(micros) {}
  std::int64_t micros_ = 0;
};

// Reads the whole of `text` (surrounding blanks and a final newline allowed):
//   "YYYY-MM-DD HH:MM:SS", "YYYY/MM/DD HH:MM:SS", and ISO 8601
//   "YYYY-MM-DDTHH:MM:SS" with an optional fraction (up to 7 digits, more are
//   refused) and an optional zone ("Z", "+09:00", "+0900", "-05").
// The clock fields are taken as written; the zone is checked and ignored.
// Anything else, or a field out of range, gives nullopt.
std::optional<DateTime> parse_date_time(std::string_view text);

// The device's local time now, from the system clock and time zone.
DateTime local_now();

}  // namespace pm
