#include "services/AD.h"

#include "audio/audio_mixer.h"
#include "backends/ad_network.h"
#include "services/live_instance.h"

namespace pm::services {

void AD::describe(TypeBuilder<AD>&) {}

void AD::start() {
  if (!claim_live_instance(*this)) return;
  // Nothing waits for the network to be ready: the placements send their
  // first requests at their own start.
  engine().ads().initialize([] {});
  engine().ads().set_ad_volume(0.45f);
  engine().audio().set_master_volume(0.6f);
}

}  // namespace pm::services
