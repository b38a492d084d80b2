/*
 * Turns a seed into a repeatable stream of integers: reseed() fills the state, next() steps it,
 * and draw() maps the result onto the asked range unless a queued number takes its place. range()
 * passes what draw() gives to the observer. Reseeding leaves queued numbers, a pending error and
 * the observer as they are.
 */
#include "engine/random.h"

namespace pm {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Random::reseed(std::uint64_t seed) {
  // splitmix advances seed through its reference, so b differs from a.
  std::uint64_t a = splitmix(seed), b = splitmix(seed);
  s_[0] = static_cast<std::uint32_t>(a);
  s_[1] = static_cast<std::uint32_t>(a >> 32);
  s_[2] = static_cast<std::uint32_t>(b);
  s_[3] = static_cast<std::uint32_t>(b >> 32);
  // An all-zero state would give zeros for ever.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
  draws_ = 0;
}

std::uint32_t Random::next() {
  std::uint32_t result = rotl(s_[1] * 5, 7) * 9;
  std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 11);
  return result;
}

int Random::range(int lo, int hi) {
  const int value = draw(lo, hi);
  if (observer_) observer_(value);
  return value;
}

int Random::draw(int lo, int hi) {
  // Counted before the early returns, so forced and empty-range draws count too.
  ++draws_;
  if (hi < lo) return lo;
  if (!forced_.empty()) {
    int v = forced_.front();
    forced_.pop_front();
    if (v < lo || v > hi) {
      if (error_.empty())
        error_ = "queued number " + std::to_string(v) + " is outside the draw's range " + std::to_string(lo) +
                 " to " + std::to_string(hi);
      return lo;
    }
    return v;
  }
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
  // Rejection keeps every value equally likely.
  std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
  // For range(1, 72) span is 72 and limit 4294967256, so the top 40 of the 2^32 values are drawn
  // again.
  std::uint64_t r;
  do {
    r = next();
  } while (span <= (std::uint64_t{1} << 32) && r >= limit);
  return static_cast<int>(lo + static_cast<std::int64_t>(r % span));
}

std::string Random::take_error() {
  std::string e;
  e.swap(error_);
  return e;
}

}  // namespace pm
