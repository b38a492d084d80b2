// What REWARD and REWARD2 share: one rewarded ad kept loaded, retried after
// 2, 4, 6, ... seconds when a load or a show fails, paying a fixed number of
// coins when the player has watched it. Each type supplies its ad unit, its
// coins, its ready flag, its retry delay and its live instance.
//
// The ready flag is true while no ad is ready: false on the loaded event,
// true on the opening event, and nothing else changes it.
#pragma once

#include <memory>

#include "backends/ad_network.h"
#include "engine/component.h"

namespace pm::services {

class RewardedPlacement : public Component {
 public:
  void start() override;
  // Shows the rewarded ad if one is loaded; otherwise does nothing.
  void RewardShow();
  // Creates and loads a new rewarded ad; also the name a retry is scheduled under.
  void RequestReward();

  void HandleRewardedAdLoaded();
  void HandleRewardedAdOpening();
  void HandlRewardAdFailedToLoad(const AdError& error);
  void HandleRewardedAdFailedToShow(const AdError& error);
  void HandleUserEarnedReward(const AdReward& reward);
  void HandleRewardedAdClosed();

 protected:
  RewardedPlacement(const char* unit_setting, float coins) : unit_setting_(unit_setting), coins_(coins) {}

  virtual bool claim() = 0;
  virtual bool& ready_flag() = 0;
  virtual int& retry_delay() = 0;
  virtual std::unique_ptr<Ad>& current_ad() = 0;

 private:
  void retry_later();

  const char* unit_setting_;
  float coins_;
};

}  // namespace pm::services
