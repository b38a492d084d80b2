/*
 * Takes the interstitial round a loop of request, show and renewal, which start() enters once the
 * instance is claimed. A closed ad is replaced at once, while a failed load or show goes through
 * retry_later() and its growing delay.
 */
#include "services/INTER.h"

#include "engine/engine.h"
#include "engine/owned.h"
#include "services/live_instance.h"

namespace pm::services {

void INTER::describe(TypeBuilder<INTER>& t) {
  t.state("intertime", &INTER::intertime)
      .op("InterShow", &INTER::InterShow)
      .op("RequestInterstitial", &INTER::RequestInterstitial);
}

void INTER::start() {
  if (!claim_live_instance(*this)) return;
  RequestInterstitial();
}

void INTER::RequestInterstitial() {
  interstitial = engine().ads().create_interstitial(engine().config().get("ad_interstitial_unit"));
  interstitial->handlers.closed =
      owned(*this, "INTER.HandleInterstitialAdClosed", [this] { HandleInterstitialAdClosed(); });
  interstitial->handlers.failed_to_load = owned(*this, "INTER.HandleInterstitialAdFailedToLoad",
                                                [this](const AdError& e) { HandleInterstitialAdFailedToLoad(e); });
  interstitial->handlers.failed_to_show = owned(*this, "INTER.HandleInterstitialAdFailedToShow",
                                                [this](const AdError& e) { HandleInterstitialAdFailedToShow(e); });
  interstitial->load();
}

void INTER::InterShow() {
  if (!interstitial || !interstitial->is_loaded()) return;
  // Reset before show(), so a show that fails is retried after 2 seconds. A successful load alone
  // does not reset the delay.
  intertime = 2;
  interstitial->show();
}

void INTER::HandleInterstitialAdClosed() {
  interstitial->destroy();
  RequestInterstitial();
}

// The error's details are neither shown nor logged.
void INTER::HandleInterstitialAdFailedToLoad(const AdError&) { retry_later(); }

void INTER::HandleInterstitialAdFailedToShow(const AdError&) { retry_later(); }

void INTER::retry_later() {
  invoke("RequestInterstitial", static_cast<float>(intertime));
  // Raised after it has been used: a failure at 4 waits 4 seconds and leaves 6 for the next one.
  intertime += 2;
}

}  // namespace pm::services
