#include "services/REWARD.h"

#include "services/live_instance.h"

namespace pm::services {

void REWARD::describe(TypeBuilder<REWARD>& t) {
  t.global("rewardnow", &rewardnow, true)
      .state("rewardtime", &REWARD::rewardtime)
      .op("RewardShow", &REWARD::RewardShow)
      .op("RequestReward", &REWARD::RequestReward)
      .process_value(&Instance);
}

bool REWARD::claim() { return claim_live_instance(*this); }

void REWARD2::describe(TypeBuilder<REWARD2>& t) {
  t.global("rewardnow2", &rewardnow2, true)
      .state("rewardtime2", &REWARD2::rewardtime2)
      .op("RewardShow", &REWARD2::RewardShow)
      .op("RequestReward", &REWARD2::RequestReward)
      .process_value(&Instance);
}

bool REWARD2::claim() { return claim_live_instance(*this); }

}  // namespace pm::services
