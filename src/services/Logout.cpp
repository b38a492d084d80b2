#include "services/Logout.h"

#include <memory>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/owned.h"
#include "engine/utf8.h"

namespace pm::services {

void Logout::describe(TypeBuilder<Logout>& t) { t.op("Logout_user", &Logout::Logout_user); }

void Logout::start() {
  currentUser = engine().accounts().current_user();
  if (currentUser) engine().log().write("ログイン中のユーザー: " + text_for_log(user_name(*currentUser)));
  else engine().log().write("未ログインまたは取得に失敗");
}

// The outcome goes to the log only; on failure the scene stays. A log-out
// that completes after the player has left this scene is dropped: they stay where they are.
void Logout::Logout_user() {
  engine().accounts().log_out(owned(*this, "Logout.Logout_user", [this](const std::optional<AccountError>& error) {
    if (error) {
      engine().log().write("ログアウトに失敗: " + error->message);
      return;
    }
    engine().log().write("ログアウトに成功");
    engine().request_scene("Loginsignin");
  }));
}

}  // namespace pm::services
