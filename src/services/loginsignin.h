// The account form: a user name, a password, and controls to sign up and to
// log in on the mobile backend. The outcome of the last request is shown in
// the status text; a successful log-in leads to the signed-in scene "LogOut".
#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "ui/ui.h"

namespace pm::services {

class Loginsignin : public Component {
 public:
  static constexpr const char* kTypeName = "Loginsignin";
  static void describe(TypeBuilder<Loginsignin>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void Login();
  void Signin();

  Ref<TextInput> UserName;
  Ref<TextInput> PassWord;
  Ref<Text> Debug_Text;
};

}  // namespace pm::services
