// The banner along the bottom of the screen, requested once for the whole run
// of the app: after a failed load the app runs on without one.
#pragma once

#include <memory>

#include "backends/ad_network.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"

namespace pm::services {

class BANNER : public Component {
 public:
  static constexpr const char* kTypeName = "BANNER";
  static void describe(TypeBuilder<BANNER>& t);


  void start() override;

  // The banner's events; none of them changes anything.
  void HandleOnAdLoaded() {}
  void HandleOnAdOpened() {}
  void HandleOnAdClosed() {}
  void HandleOnAdFailedToLoad(const AdError&) {}

  std::unique_ptr<Ad> banner;

 private:
  void RequestBanner();
};

}  // namespace pm::services
