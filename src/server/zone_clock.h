// The date endpoint's clock: the server's own time, told in a configured
// IANA time zone (Asia/Tokyo by default) through ICU's zone data, as
// "YYYY-MM-DD HH:MM:SS" — the form the game's date parser reads first.
#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace pm::server {

class ZoneClock {
 public:
  // Throws std::invalid_argument for a zone ICU does not know.
  explicit ZoneClock(const std::string& zone);
  ~ZoneClock();
  ZoneClock(ZoneClock&&) noexcept;

  // `at` in the zone, as "YYYY-MM-DD HH:MM:SS".
  std::string text(std::chrono::system_clock::time_point at) const;
  std::string now_text() const { return text(std::chrono::system_clock::now()); }
  const std::string& zone() const { return zone_; }

 private:
  struct Zone;
  std::string zone_;
  std::unique_ptr<Zone> tz_;
};

}  // namespace pm::server
