#include "engine/log.h"

#include <cstdio>

namespace pm {

void Log::write(std::string_view line) {
  // A long session should not grow without bound; tests only look at recent lines.
  constexpr std::size_t kKeep = 10000;
  if (lines_.size() >= kKeep) lines_.erase(lines_.begin(), lines_.begin() + kKeep / 2);
  lines_.emplace_back(line);
  if (echo_) std::fprintf(stderr, "[log] %.*s\n", static_cast<int>(line.size()), line.data());
}

int Log::count(std::string_view part) const {
  int n = 0;
  for (const auto& l : lines_)
    if (l.find(part) != std::string::npos) ++n;
  return n;
}

}  // namespace pm
