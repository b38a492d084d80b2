/*
 * Tells an instant as local date and time in one fixed zone. The constructor resolves the zone
 * through ICU once and refuses an unknown one. text() asks ICU only for the offset at that
 * instant, adds it, and does the calendar arithmetic itself.
 */
#include "server/zone_clock.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <stdexcept>

namespace pm::server {

struct ZoneClock::Zone {
  std::unique_ptr<icu::TimeZone> tz;
};

ZoneClock::ZoneClock(const std::string& zone) : zone_(zone), tz_(std::make_unique<Zone>()) {
  tz_->tz.reset(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
  icu::UnicodeString id;
  tz_->tz->getID(id);
  // An unknown id gives the "Etc/Unknown" zone (GMT), which would pass for UTC.
  if (*tz_->tz == icu::TimeZone::getUnknown() || zone.empty())
    throw std::invalid_argument("unknown time zone '" + zone + "' (use an IANA name such as Asia/Tokyo)");
}

// Defaulted here, where Zone is complete, as the unique_ptr needs in order to delete it.
ZoneClock::~ZoneClock() = default;
ZoneClock::ZoneClock(ZoneClock&&) noexcept = default;

namespace {

// Days since 1970-01-01 to a civil date (H. Hinnant's algorithm).
void civil_from_days(long long z, int& y, unsigned& m, unsigned& d) {
  // Counts from 0000-03-01, so a leap day falls at the end of its year. Day 0 gives era 4, yoe
  // 369, doy 306 and mp 10: 1 January, and the +1 for January and February makes 1969 into 1970.
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long yy = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(yy + (m <= 2));
}

}  // namespace

std::string ZoneClock::text(std::chrono::system_clock::time_point at) const {
  using namespace std::chrono;
  const long long ms = duration_cast<milliseconds>(at.time_since_epoch()).count();
  int32_t raw = 0, dst = 0;
  UErrorCode status = U_ZERO_ERROR;
  // `false` says that the time passed in is UTC, not local.
  tz_->tz->getOffset(static_cast<UDate>(ms), false, raw, dst, status);
  if (U_FAILURE(status)) raw = dst = 0;
  // Division truncates toward zero, so a negative remainder takes one off: -1 ms belongs to second
  // -1, not 0.
  long long local_s = (ms + raw + dst) / 1000 - ((ms + raw + dst) % 1000 < 0 ? 1 : 0);
  long long days = local_s / 86400, secs = local_s % 86400;
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  int y;
  unsigned mo, d;
  civil_from_days(days, y, mo, d);
  char out[32];
  std::snprintf(out, sizeof out, "%04d-%02u-%02u %02lld:%02lld:%02lld", y, mo, d, secs / 3600, secs / 60 % 60,
                secs % 60);
  return out;
}

}  // namespace pm::server
