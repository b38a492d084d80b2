#include "engine/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace pm {

namespace {

const char* level_name(LogLevel level) {
  switch (level) {
    case LogLevel::info: return "info";
    case LogLevel::warning: return "warning";
    case LogLevel::error: return "error";
  }
  return "?";
}

// The echo's lines start with the local time of day, to the millisecond, and
// the level: "14:03:07.412 [info] window: ...".
void echo(std::string_view line, LogLevel level) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  std::fprintf(stderr, "%02d:%02d:%02d.%03d [%s] %.*s\n", local.tm_hour, local.tm_min, local.tm_sec,
               static_cast<int>(ms), level_name(level), static_cast<int>(line.size()), line.data());
}

}  // namespace

void Log::write(std::string_view line, LogLevel level) {
  // A long session should not grow without bound; tests only look at recent lines.
  constexpr std::size_t kKeep = 10000;
  if (lines_.size() >= kKeep) lines_.erase(lines_.begin(), lines_.begin() + kKeep / 2);
  lines_.emplace_back(line);
  if (echo_) echo(line, level);
}

int Log::count(std::string_view part) const {
  int n = 0;
  for (const auto& l : lines_)
    if (l.find(part) != std::string::npos) ++n;
  return n;
}

}  // namespace pm
