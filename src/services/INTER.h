// Keeps one interstitial loaded and shows it only when asked. A failed load is
// retried after 2, 4, 6, ... seconds; a show that finds an ad resets the delay.
// An interstitial that fails to show is handled like a failed load, so the
// placement always gets an ad again.
#pragma once

#include <memory>

#include "backends/ad_network.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"

namespace pm::services {

class INTER : public Component {
 public:
  static constexpr const char* kTypeName = "INTER";
  static void describe(TypeBuilder<INTER>& t);


  void start() override;
  // Shows the interstitial if one is loaded; otherwise does nothing.
  void InterShow();
  // Creates and loads a new interstitial; also the name a retry is scheduled under.
  void RequestInterstitial();

  void HandleInterstitialAdClosed();
  void HandleInterstitialAdFailedToLoad(const AdError& error);
  void HandleInterstitialAdFailedToShow(const AdError& error);

  std::unique_ptr<Ad> interstitial;
  int intertime = 2;  // seconds before the next retry

 private:
  void retry_later();
};

}  // namespace pm::services
