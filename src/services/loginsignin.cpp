#include "services/loginsignin.h"

#include <memory>

#include "backends/accounts.h"
#include "engine/engine.h"
#include "engine/owned.h"
#include "engine/scene_refs.h"
#include "engine/utf8.h"

namespace pm::services {

namespace {

// A request outlives the press that made it: its completion is dropped once
// the form has gone, and writes to the status text only if that is still there.
struct StatusText {
  Engine* engine;
  std::weak_ptr<GameObject> object;

  // The status text, or nullptr once its scene has gone.
  Text* get() const {
    auto o = object.lock();
    return o && !o->removal_requested() ? o->get<Text>() : nullptr;
  }
  void show(const std::string& text) const {
    if (Text* t = get()) t->text = text;
  }
};

StatusText status_of(Engine& engine, const Ref<Text>& text) {
  return {&engine, text ? text->object().weak_from_this() : std::weak_ptr<GameObject>()};
}

}  // namespace

void Loginsignin::describe(TypeBuilder<Loginsignin>& t) {
  t.field("UserName", &Loginsignin::UserName)
      .field("PassWord", &Loginsignin::PassWord)
      .field("Debug_Text", &Loginsignin::Debug_Text)
      .op("Login", &Loginsignin::Login)
      .op("Signin", &Loginsignin::Signin);
}

std::string Loginsignin::check_scene(const BuiltScene&) const { return unset_scene_references(*this); }

// The inputs go to the backend as they are; the backend judges them. The
// name is logged escaped and cut short (it is typed, and may hold anything);
// the password is never written anywhere.
void Loginsignin::Login() {
  engine().log().write(text_for_log(UserName->text));
  StatusText status = status_of(engine(), Debug_Text);
  auto done = [status](const std::optional<AccountError>& error) {
    Engine& engine = *status.engine;
    if (error) {
      const std::string line = "ログインに失敗: " + error->message;
      engine.log().write(line);
      status.show(line);
      return;
    }
    engine.log().write("ログインに成功！");
    // Only a form still on screen leads on to the signed-in scene.
    if (status.get()) {
      status.show("ログインに成功");
      engine.request_scene("LogOut");
    }
  };
  engine().accounts().log_in(UserName->text, PassWord->text, owned(*this, "Loginsignin.Login", done));
}

void Loginsignin::Signin() {
  engine().log().write(text_for_log(UserName->text));
  StatusText status = status_of(engine(), Debug_Text);
  auto done = [status](const std::optional<AccountError>& error) {
    const std::string line = error ? "新規登録に失敗: " + error->message : std::string("新規登録に成功");
    status.engine->log().write(line);
    status.show(line);
  };
  engine().accounts().sign_up({UserName->text, PassWord->text}, owned(*this, "Loginsignin.Signin", done));
}

}  // namespace pm::services
