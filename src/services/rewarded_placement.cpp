#include "services/rewarded_placement.h"

#include <sstream>

#include "data/coins.h"
#include "engine/engine.h"
#include "engine/owned.h"

namespace pm::services {

void RewardedPlacement::start() {
  if (!claim()) return;
  RequestReward();
}

void RewardedPlacement::RequestReward() {
  const std::string name = type().name + ".";
  std::unique_ptr<Ad>& ad = current_ad();
  ad = engine().ads().create_rewarded(engine().config().get(unit_setting_));
  AdHandlers& h = ad->handlers;
  h.loaded = owned(*this, name + "HandleRewardedAdLoaded", [this] { HandleRewardedAdLoaded(); });
  h.opening = owned(*this, name + "HandleRewardedAdOpening", [this] { HandleRewardedAdOpening(); });
  h.failed_to_load =
      owned(*this, name + "HandlRewardAdFailedToLoad", [this](const AdError& e) { HandlRewardAdFailedToLoad(e); });
  h.failed_to_show = owned(*this, name + "HandleRewardedAdFailedToShow",
                           [this](const AdError& e) { HandleRewardedAdFailedToShow(e); });
  h.earned_reward =
      owned(*this, name + "HandleUserEarnedReward", [this](const AdReward& r) { HandleUserEarnedReward(r); });
  h.closed = owned(*this, name + "HandleRewardedAdClosed", [this] { HandleRewardedAdClosed(); });
  ad->load();
}

void RewardedPlacement::RewardShow() {
  std::unique_ptr<Ad>& ad = current_ad();
  if (!ad || !ad->is_loaded()) return;
  retry_delay() = 2;
  ad->show();
}

void RewardedPlacement::HandleRewardedAdLoaded() { ready_flag() = false; }

void RewardedPlacement::HandleRewardedAdOpening() { ready_flag() = true; }

// The error's details are neither shown nor logged.
void RewardedPlacement::HandlRewardAdFailedToLoad(const AdError&) { retry_later(); }

// The ready flag stays false until the next loaded event, so a show meanwhile does nothing.
void RewardedPlacement::HandleRewardedAdFailedToShow(const AdError&) { retry_later(); }

// The network's own amount is only logged: the coins are fixed, and stored at
// once so they survive the app being closed before any other save.
void RewardedPlacement::HandleUserEarnedReward(const AdReward& reward) {
  std::ostringstream line;
  line << "HandleRewardedAdRewarded event received for " << reward.amount << " " << reward.type;
  engine().log().write(line.str());
  data::Coins::add(engine(), coins_);
}

// The new ad replaces the one that was shown.
void RewardedPlacement::HandleRewardedAdClosed() { RequestReward(); }

void RewardedPlacement::retry_later() {
  invoke("RequestReward", static_cast<float>(retry_delay()));
  retry_delay() += 2;
}

}  // namespace pm::services
