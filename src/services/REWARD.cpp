/*
 * Gives the two rewarded placements their separate process-wide flags and live-instance claims.
 * Each class has its own Ready type, so the lookups by type never meet.
 */
#include "services/REWARD.h"

#include "services/live_instance.h"

namespace pm::services {

bool& REWARD::rewardnow(Engine& engine) { return engine.process_state().get<Ready>().rewardnow; }

void REWARD::describe(TypeBuilder<REWARD>& t) {
  t.global("rewardnow", &Ready::rewardnow)
      .state("rewardtime", &REWARD::rewardtime)
      .op("RewardShow", &REWARD::RewardShow)
      .op("RequestReward", &REWARD::RequestReward);
}

// Overridden in each class because the claim is keyed by the static type: made in the shared base,
// both placements would compete for one slot.
bool REWARD::claim() { return claim_live_instance(*this); }

bool& REWARD2::rewardnow2(Engine& engine) { return engine.process_state().get<Ready>().rewardnow2; }

void REWARD2::describe(TypeBuilder<REWARD2>& t) {
  t.global("rewardnow2", &Ready::rewardnow2)
      .state("rewardtime2", &REWARD2::rewardtime2)
      .op("RewardShow", &REWARD2::RewardShow)
      .op("RequestReward", &REWARD2::RequestReward);
}

bool REWARD2::claim() { return claim_live_instance(*this); }

}  // namespace pm::services
