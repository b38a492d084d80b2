// The claw's catch through one play, watched frame by frame: the bodies
// carried up in its arms, the heights at which any slipped out before home,
// and those it brought home; told as a play's line tells it ("none", "home,
// 1 in the chute", "slipped at 2.3"). Autoplay and the replay check both
// watch with it, so their lines agree.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace pm {
class Engine;
class GameObject;
}  // namespace pm

namespace pm::machine {
class oya;
}  // namespace pm::machine

namespace pm::app {

// The claw moves over x and z from this (home) down to its negative.
inline constexpr float kClawTravel = 1.8f;

// A dynamic, shown body that is not part of `claw`.
bool loose_body(const GameObject& o, const machine::oya* claw);

class CatchWatch {
 public:
  // A new play begins.
  void clear();
  // After each frame of the play.
  void frame(Engine& engine, const machine::oya* claw);
  // The catch as a play's line tells it; `in_chute` says of a body carried
  // home whether it went down the chute (it is gone from the machine).
  template <class InChute>
  std::string text(InChute&& in_chute) const {
    std::string out = "none";
    if (!carried_home_.empty()) {
      int chuted = 0;
      for (std::uint64_t serial : carried_home_) chuted += in_chute(serial) ? 1 : 0;
      out = home_text(chuted);
    }
    return with_slips(out);
  }
  const std::set<std::uint64_t>& carried_home() const { return carried_home_; }
  const std::vector<float>& slips() const { return slips_; }

 private:
  std::string home_text(int in_chute) const;
  std::string with_slips(std::string text) const;

  bool home_seen_ = false;
  std::map<std::uint64_t, float> held_;  // serial -> height when last seen in the arms
  std::set<std::uint64_t> carried_home_;
  std::vector<float> slips_;
};

}  // namespace pm::app
