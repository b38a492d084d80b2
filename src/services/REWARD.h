// The two rewarded placements: REWARD pays 3 coins, REWARD2 pays 5. Their
// ready flags are process-wide (the engine's ProcessState) and true from the
// start of a launch, so an ad panel in any scene reads the current state.
#pragma once

#include <memory>

#include "engine/ref.h"
#include "engine/registry.h"
#include "services/rewarded_placement.h"

namespace pm::services {

class REWARD : public RewardedPlacement {
 public:
  static constexpr const char* kTypeName = "REWARD";
  static void describe(TypeBuilder<REWARD>& t);

  // True while no ad is ready.
  struct Ready {
    bool rewardnow = true;
  };
  static bool& rewardnow(Engine& engine);

  REWARD() : RewardedPlacement("ad_reward_unit", 3) {}

  std::unique_ptr<Ad> reward;
  int rewardtime = 2;  // seconds before the next retry

 protected:
  bool claim() override;
  bool& ready_flag() override { return rewardnow(engine()); }
  int& retry_delay() override { return rewardtime; }
  std::unique_ptr<Ad>& current_ad() override { return reward; }
};

class REWARD2 : public RewardedPlacement {
 public:
  static constexpr const char* kTypeName = "REWARD2";
  static void describe(TypeBuilder<REWARD2>& t);

  struct Ready {
    bool rewardnow2 = true;
  };
  static bool& rewardnow2(Engine& engine);

  REWARD2() : RewardedPlacement("ad_reward2_unit", 5) {}

  std::unique_ptr<Ad> reward2;
  int rewardtime2 = 2;

 protected:
  bool claim() override;
  bool& ready_flag() override { return rewardnow2(engine()); }
  int& retry_delay() override { return rewardtime2; }
  std::unique_ptr<Ad>& current_ad() override { return reward2; }
};

}  // namespace pm::services
