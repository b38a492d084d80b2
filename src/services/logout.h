// The signed-in scene: notes who is logged in when it starts, and logs out on
// the press of its control, going back to the account form. It also deletes
// the account, once the player has confirmed it in a dialog of its own.
#pragma once

#include <optional>

#include "backends/accounts.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "ui/ui.h"

namespace pm::services {

class Logout : public Component {
 public:
  static constexpr const char* kTypeName = "Logout";
  static void describe(TypeBuilder<Logout>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void start() override;
  void Logout_user();
  // The delete-account control opens the confirmation; there the player
  // deletes for good or goes back.
  void Delete_account();
  void Delete_confirmed();
  void Delete_cancelled();

  std::optional<AccountUser> currentUser;
  Ref<GameObject> DeleteConfirm;  // the confirmation dialog, hidden until asked for
  Ref<Text> DeleteStatus;         // in the dialog: a deletion under way, or why it failed
};

}  // namespace pm::services
