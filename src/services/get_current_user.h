// A readout of the user logged in on this device, refreshed every frame.
#pragma once

#include <optional>

#include "backends/accounts.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "ui/ui.h"

namespace pm::services {

class getCurrentUser : public Component {
 public:
  static constexpr const char* kTypeName = "getCurrentUser";
  static void describe(TypeBuilder<getCurrentUser>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void update(float dt) override;

  Ref<Text> CurrentUser_Text;
  std::optional<AccountUser> currentUser;
};

}  // namespace pm::services
