#include "services/logout.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/owned.h"
#include "engine/scene_refs.h"
#include "engine/utf8.h"

namespace pm::services {

void Logout::describe(TypeBuilder<Logout>& t) {
  t.field("DeleteConfirm", &Logout::DeleteConfirm)
      .field("DeleteStatus", &Logout::DeleteStatus)
      .op("Logout_user", &Logout::Logout_user)
      .op("Delete_account", &Logout::Delete_account)
      .op("Delete_confirmed", &Logout::Delete_confirmed)
      .op("Delete_cancelled", &Logout::Delete_cancelled);
}

std::string Logout::check_scene(const BuiltScene&) const { return unset_scene_references(*this); }

void Logout::start() {
  DeleteConfirm->set_active(false);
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

void Logout::Delete_account() {
  DeleteStatus->text = "";
  DeleteConfirm->set_active(true);
}

void Logout::Delete_cancelled() { DeleteConfirm->set_active(false); }

// Unlike a log-out, a failed deletion is shown: the player asked for their
// data to go and must know it has not.
void Logout::Delete_confirmed() {
  DeleteStatus->text = "削除しています…";
  engine().accounts().delete_account(
      owned(*this, "Logout.Delete_confirmed", [this](const std::optional<AccountError>& error) {
        if (error) {
          const std::string line = "アカウントの削除に失敗: " + error->message;
          engine().log().write(line);
          DeleteStatus->text = line;
          return;
        }
        engine().log().write("アカウントを削除しました");
        engine().request_scene("Loginsignin");
      }));
}

}  // namespace pm::services
