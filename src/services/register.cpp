/*
 * Adds the service component types to the caller's registry, one call per concrete type.
 * RewardedPlacement, the base of REWARD and REWARD2, has no call of its own, being abstract. A new
 * component needs its header included above and a call in register_types().
 */
#include "services/register.h"

#include "services/ad.h"
#include "services/ad_gui.h"
#include "services/banner.h"
#include "services/inter.h"
#include "services/loginsignin.h"
#include "services/logout.h"
#include "services/pause_menu.h"
#include "services/player_settings.h"
#include "services/reward.h"
#include "services/safe.h"
#include "services/get_current_user.h"
#include "services/sas.h"
#include "services/sippai.h"

namespace pm::services {

void register_types(Registry& registry) {
  registry.add<AD>();
  registry.add<BANNER>();
  registry.add<INTER>();
  registry.add<REWARD>();
  registry.add<REWARD2>();
  registry.add<AD_GUI>();
  registry.add<Loginsignin>();
  registry.add<Logout>();
  registry.add<getCurrentUser>();
  registry.add<SAFE>();
  registry.add<sas>();
  registry.add<sippai>();
  registry.add<PauseMenu>();
  registry.add<PlayerSettings>();
}

}  // namespace pm::services
