/*
 * Runs a star rating dialog. The star operations go through choose(), which keeps the number and
 * redraws the stars; send and later go through close(), which reports a number to the review flow
 * and then removes the dialog. Later reports 0, the same as sending with no star chosen.
 */
#include "ui/review_dialog.h"

#include <string>

#include "backends/review_flow.h"
#include "engine/engine.h"

namespace pm {

namespace {
constexpr const char* kDialogScene = "review_dialog";
}  // namespace

void ReviewDialog::describe(TypeBuilder<ReviewDialog>& t) {
  t.field("stars_text", &ReviewDialog::stars_text)
      .state("stars", &ReviewDialog::stars)
      .op("star1", &ReviewDialog::star1)
      .op("star2", &ReviewDialog::star2)
      .op("star3", &ReviewDialog::star3)
      .op("star4", &ReviewDialog::star4)
      .op("star5", &ReviewDialog::star5)
      .op("send", &ReviewDialog::send)
      .op("later", &ReviewDialog::later);
}

void ReviewDialog::start() { choose(0); }

void ReviewDialog::choose(int n) {
  stars = n;
  if (!stars_text) return;
  std::string text;
  // Always draws five signs: choose(3) gives "★★★☆☆".
  for (int i = 1; i <= 5; ++i) text += i <= n ? "★" : "☆";
  stars_text->text = text;
}

void ReviewDialog::send() { close(stars); }
void ReviewDialog::later() { close(0); }

void ReviewDialog::close(int reported) {
  engine().review().dialog_closed(reported);
  // The topmost object is removed, taking the whole dialog with it.
  GameObject* top = &object();
  while (top->parent()) top = top->parent();
  engine().remove(*top);
}

std::weak_ptr<GameObject> show_review_dialog(Engine& engine, std::string& error) {
  GameObject* root = nullptr;
  error = engine.add_scene(kDialogScene, &root);
  if (!root) {
    if (error.empty()) error = std::string(kDialogScene) + " has no object";
    return {};
  }
  // The weak pointer does not keep the dialog alive; it expires once the object is destroyed.
  return root->weak_from_this();
}

}  // namespace pm
