// The signed-in scene: notes who is logged in when it starts, and logs out on
// the press of its control, going back to the account form.
#pragma once

#include <optional>

#include "backends/accounts.h"
#include "engine/component.h"
#include "engine/registry.h"

namespace pm::services {

class Logout : public Component {
 public:
  static constexpr const char* kTypeName = "Logout";
  static void describe(TypeBuilder<Logout>& t);

  void start() override;
  void Logout_user();

  std::optional<AccountUser> currentUser;
};

}  // namespace pm::services
