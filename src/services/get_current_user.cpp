/*
 * Asks the account backend for the current user on every frame, so a log-in or log-out shows up
 * without any notification; an empty result reads "CurrentUser: nothing".
 */
#include "services/get_current_user.h"

#include "engine/engine.h"
#include "engine/scene_refs.h"

namespace pm::services {

void getCurrentUser::describe(TypeBuilder<getCurrentUser>& t) {
  t.field("CurrentUser_Text", &getCurrentUser::CurrentUser_Text);
}

std::string getCurrentUser::check_scene(const BuiltScene&) const { return unset_scene_references(*this); }

void getCurrentUser::update(float) {
  currentUser = engine().accounts().current_user();
  CurrentUser_Text->text = currentUser ? "CurrentUser:" + user_name(*currentUser) : "CurrentUser: nothing";
}

}  // namespace pm::services
