// One play of a machine, second by second: travel right, travel back, the
// drop, the grab and the lift, the way home, the release over the chute and
// the outcome. The times follow the claw's animation (machine_claw.part): the
// arms open 0.6 s before the fall and close at the bottom, the lift takes
// 3 s; over the chute the arms open, and close again 1.6 s later, which is
// 0.256 s after a prize that drops straight in reaches the chute.
#include "content/sound_recipes.h"

namespace pm {

namespace {
using A = MixStep;

constexpr float kRelease = 9.0f;               // the arms open over the chute
constexpr float kOutcome = kRelease + 1.344f;  // the prize lands in the chute
constexpr float kLength = kRelease + 3.5f;

std::vector<MixStep> play_ending_in(std::string_view outcome) {
  std::vector<MixStep> steps{
      {0.0f, "TravelSound", A::play},   {1.4f, "TravelSound", A::stop},      {1.6f, "TravelSound", A::play},
      {2.6f, "TravelSound", A::stop},   {2.6f, "ArmOpenSound", A::play},     {3.2f, "UpDownSound", A::play},
      {4.6f, "UpDownSound", A::stop},   {4.6f, "ArmCloseSound", A::play},    {5.6f, "UpDownSound", A::play_alt},
      {8.6f, "UpDownSound", A::stop},   {8.6f, "TravelSound", A::play},      {kRelease, "TravelSound", A::stop},
      {kRelease, "ArmOpenSound", A::play}, {kOutcome, outcome, A::play}, {kRelease + 1.6f, "ArmCloseSound", A::play},
  };
  return steps;
}
}  // namespace

std::vector<ScriptedMix> scripted_mixes() {
  std::vector<ScriptedMix> mixes{{"mix:win", "stage4_n", kLength, play_ending_in("WinSound")},
                                 {"mix:win_s", "stage4_n", kLength, play_ending_in("WinSound")},
                                 {"mix:miss", "stage4_n", kLength, play_ending_in("MissSound")}};
  // An S prize resting on the applause sensor: the crowd joins the fanfare.
  mixes[1].steps.push_back({kOutcome + 0.2f, "ApplauseSound", A::shot, "applause"});
  return mixes;
}

}  // namespace pm
