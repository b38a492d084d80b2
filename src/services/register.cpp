#include "services/register.h"

#include "services/AD.h"
#include "services/AD_GUI.h"
#include "services/BANNER.h"
#include "services/INTER.h"
#include "services/Loginsignin.h"
#include "services/Logout.h"
#include "services/PauseMenu.h"
#include "services/PlayerSettings.h"
#include "services/REWARD.h"
#include "services/SAFE.h"
#include "services/getCurrentUser.h"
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
