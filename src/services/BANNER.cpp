/*
 * Requests one bottom banner, and only from the instance that wins the claim; a losing copy
 * returns before it reaches the ad network.
 */
#include "services/BANNER.h"

#include "engine/engine.h"
#include "engine/owned.h"
#include "services/live_instance.h"
#include "ui/ui_layout.h"

namespace pm::services {

void BANNER::describe(TypeBuilder<BANNER>&) {}

void BANNER::start() {
  if (!claim_live_instance(*this)) return;
  RequestBanner();
}

void BANNER::RequestBanner() {
  AdNetwork& ads = engine().ads();
  const AdSize size = banner_size(engine());
  // Held in the member because the unique_ptr owns the ad: a local one would destroy it when this
  // function returns.
  banner = ads.create_banner(engine().config().get("ad_banner_unit"), size, AdPosition::bottom);
  banner->handlers.loaded = owned(*this, "BANNER.HandleOnAdLoaded", [this] { HandleOnAdLoaded(); });
  banner->handlers.opening = owned(*this, "BANNER.HandleOnAdOpened", [this] { HandleOnAdOpened(); });
  banner->handlers.closed = owned(*this, "BANNER.HandleOnAdClosed", [this] { HandleOnAdClosed(); });
  banner->handlers.failed_to_load =
      owned(*this, "BANNER.HandleOnAdFailedToLoad", [this](const AdError& e) { HandleOnAdFailedToLoad(e); });
  // Comes last, so that the handlers are in place before loading can report anything.
  banner->load();
}

}  // namespace pm::services
