// Civil fields to a day count and back use the days-from-civil method: shift
// the year to start in March so that the leap day is the last day of the
// year, then count whole 400-year eras (146097 days each).
#include "engine/date_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace pm {

namespace {

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// `m` must be 1..12, as it indexes the table; from_civil() checks the month before calling.
int days_in_month(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

// Days since 0000-03-01 (proleptic Gregorian); y >= 0.
std::int64_t days_from_civil(int y, int m, int d) {
  // January and February count as months of the year before, which puts the leap day last.
  y -= m <= 2;
  const std::int64_t era = y / 400;
  const int yoe = y - static_cast<int>(era) * 400;                 // 0..399
  // March to July have 153 days in 5 months, and the pattern repeats, so (153 * n + 2) / 5 gives
  // the days before month n counted from March = 0. April is n = 1: 155 / 5 = 31.
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;  // 0..365
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;           // 0..146096
  return era * 146097 + doe;
}

void civil_from_days(std::int64_t z, int& y, int& m, int& d) {
  // Division truncates towards zero, so a negative count is moved down first to land in the era
  // that contains it.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = static_cast<int>(z - era * 146097);
  // Takes the leap days out before dividing by 365. For the last day of an era, 146096 - 100 + 4 -
  // 1 = 145999, which gives year 399; without the last term it would give 400.
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(yoe + era * 400) + (m <= 2);
}

// This is 306, the days from 1 March of year 0 to 1 January of year 1. Subtracting it makes a
// default DateTime, with 0 microseconds, mean 0001-01-01 00:00:00.
const std::int64_t kEpochDays = days_from_civil(1, 1, 1);

// Rounds down, where `/` rounds towards zero. civil() needs this before the epoch: -1 microsecond
// is day -1 with 23:59:59.999999 left over, not day 0 with a negative rest.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// A cursor over the text being parsed; every read either consumes what it
// asked for or fails.
struct Reader {
  std::string_view s;
  std::size_t i = 0;

  bool at_end() const { return i == s.size(); }
  char peek() const { return at_end() ? '\0' : s[i]; }
  // Must not be called with '\0': peek() returns that at the end, so it would match and push `i`
  // past the size.
  bool take(char c) {
    if (peek() != c) return false;
    ++i;
    return true;
  }
  // Exactly `n` decimal digits.
  bool digits(int n, int& out) {
    out = 0;
    for (int k = 0; k < n; ++k) {
      const char c = peek();
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
      ++i;
    }
    return true;
  }
  bool is_digit() const { return peek() >= '0' && peek() <= '9'; }
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  // One line end at most is dropped, so a second newline stays in the text and makes the parse
  // fail.
  if (s.ends_with("\r\n")) s.remove_suffix(2);
  else if (s.ends_with('\n')) s.remove_suffix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  return s;
}

// "Z", "+HH", "+HHMM" or "+HH:MM" (or "-"), checked for range and then ignored.
bool zone(Reader& r) {
  if (r.take('Z')) return true;
  if (!r.take('+') && !r.take('-')) return false;
  int hh = 0, mm = 0;
  if (!r.digits(2, hh) || hh > 23) return false;
  if (r.at_end()) return true;
  // The colon is optional, so the result is ignored, but minutes must follow it: "+09:" fails on
  // the next line.
  r.take(':');
  return r.digits(2, mm) && mm <= 59;
}

}  // namespace

std::optional<DateTime> DateTime::from_civil(const CivilTime& c) {
  if (c.year < 1 || c.year > 9999 || c.month < 1 || c.month > 12) return std::nullopt;
  if (c.day < 1 || c.day > days_in_month(c.year, c.month)) return std::nullopt;
  if (c.hour < 0 || c.hour > 23 || c.minute < 0 || c.minute > 59 || c.second < 0 || c.second > 59) return std::nullopt;
  if (c.micro < 0 || c.micro > 999999) return std::nullopt;
  const std::int64_t days = days_from_civil(c.year, c.month, c.day) - kEpochDays;
  // At most 86399, so the int arithmetic cannot overflow.
  const std::int64_t secs = c.hour * 3600 + c.minute * 60 + c.second;
  return DateTime(days * TimeSpan::kDay + secs * TimeSpan::kSecond + c.micro);
}

CivilTime DateTime::civil() const {
  CivilTime c;
  const std::int64_t days = floor_div(micros_, TimeSpan::kDay);
  std::int64_t rest = micros_ - days * TimeSpan::kDay;
  civil_from_days(days + kEpochDays, c.year, c.month, c.day);
  c.hour = static_cast<int>(rest / TimeSpan::kHour);
  rest %= TimeSpan::kHour;
  c.minute = static_cast<int>(rest / TimeSpan::kMinute);
  rest %= TimeSpan::kMinute;
  c.second = static_cast<int>(rest / TimeSpan::kSecond);
  c.micro = static_cast<int>(rest % TimeSpan::kSecond);
  return c;
}

std::string DateTime::text() const {
  const CivilTime c = civil();
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
  return buf;
}

std::optional<DateTime> parse_date_time(std::string_view text) {
  Reader r{trim(text)};
  CivilTime c;
  if (!r.digits(4, c.year)) return std::nullopt;
  const char sep = r.peek();
  if (sep != '-' && sep != '/') return std::nullopt;
  // The same separator is required again after the month, so "2026-01/02" is refused.
  r.take(sep);
  if (!r.digits(2, c.month) || !r.take(sep) || !r.digits(2, c.day)) return std::nullopt;
  // 'T' is accepted only after dashes. The flag also decides whether a fraction or zone may
  // follow; after a blank separator neither is allowed.
  const bool iso = sep == '-' && r.take('T');
  if (!iso && !r.take(' ')) return std::nullopt;
  if (!r.digits(2, c.hour) || !r.take(':') || !r.digits(2, c.minute) || !r.take(':') || !r.digits(2, c.second)) {
    return std::nullopt;
  }
  if (iso) {
    if (r.take('.') || r.take(',')) {
      int count = 0;
      // The weight of the first digit in microseconds: ".5" gives 500000 and ".1234567" gives
      // 123456.
      int scale = 100000;
      for (; r.is_digit(); ++count) {
        if (count == 7) return std::nullopt;
        const int digit = r.peek() - '0';
        if (count < 6) c.micro += digit * scale;  // the seventh digit is below a microsecond
        scale /= 10;
        r.take(r.peek());
      }
      if (count == 0) return std::nullopt;
    }
    if (!r.at_end() && !zone(r)) return std::nullopt;
  }
  if (!r.at_end()) return std::nullopt;
  return DateTime::from_civil(c);
}

DateTime local_now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  // Whole seconds and the microseconds below both come from the one `now` reading, so they cannot
  // disagree across a second boundary.
  const auto secs = floor<seconds>(now);
  const std::time_t t = system_clock::to_time_t(secs);
  std::tm tm{};
  localtime_r(&t, &tm);
  CivilTime c;
  c.year = tm.tm_year + 1900;
  c.month = tm.tm_mon + 1;
  c.day = tm.tm_mday;
  c.hour = tm.tm_hour;
  c.minute = tm.tm_min;
  // from_civil() refuses second 60, and the fallback at the end would then return year 1.
  c.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second reads as :59
  c.micro = static_cast<int>(duration_cast<microseconds>(now - secs).count());
  return DateTime::from_civil(c).value_or(DateTime());
}

}  // namespace pm
