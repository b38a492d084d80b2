// How the machine scene reads and grows one prize's tally entry. -1 means
// never won and n >= 0 owned now; a stored entry below -1 can only come from a
// damaged tally text, and it counts as never won rather than as a debt.
#pragma once

#include <cstdint>
#include <limits>

namespace pm::machine {

inline bool never_won(std::int32_t entry) { return entry < 0; }

// The entry after one more win: never won becomes 1 (the first copy), n becomes
// n + 1, and the largest entry stays as it is rather than wrapping round.
inline std::int32_t after_win(std::int32_t entry) {
  if (never_won(entry)) return 1;
  return entry < std::numeric_limits<std::int32_t>::max() ? entry + 1 : entry;
}

}  // namespace pm::machine
