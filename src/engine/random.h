// A seedable source of uniform random integers. Bounds are inclusive on both
// ends: range(1, 72) can give 1 and 72. The generator is our own (xoshiro128**
// with unbiased rejection), so a seed gives the same draws on every build.
//
// Tests can queue the next results with force(); a queued number outside the
// range of the draw that takes it is recorded as an error (and the draw gives
// the lower bound) so the scenario driver can report it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace pm {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { reseed(seed); }
  void reseed(std::uint64_t seed);

  int range(int lo, int hi);

  void force(int value) { forced_.push_back(value); }
  void clear_forced() { forced_.clear(); }
  // The first forced draw that was out of range since the last take_error().
  std::string take_error();
  std::uint64_t draws() const { return draws_; }
  // Told every value a draw gives (a replay's recorder); empty for none.
  void observe(std::function<void(int)> observer) { observer_ = std::move(observer); }

 private:
  std::uint32_t next();
  int draw(int lo, int hi);

  std::uint32_t s_[4] = {};
  std::deque<int> forced_;
  std::string error_;
  std::uint64_t draws_ = 0;
  std::function<void(int)> observer_;
};

}  // namespace pm
