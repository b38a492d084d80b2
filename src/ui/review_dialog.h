// The review dialog (scenes/review_dialog.scene) that the local review flow
// shows: five stars to choose from, send and later. Closing it tells the
// flow (Engine::review()).
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "ui/ui.h"

namespace pm {

class Engine;

// The review dialog's controls: five stars to choose from, send and later.
class ReviewDialog : public Component {
 public:
  static constexpr const char* kTypeName = "ReviewDialog";
  static void describe(TypeBuilder<ReviewDialog>& t);

  void start() override;
  void star1() { choose(1); }
  void star2() { choose(2); }
  void star3() { choose(3); }
  void star4() { choose(4); }
  void star5() { choose(5); }
  void send();
  void later();

  Ref<Text> stars_text;  // shows the stars chosen
  int stars = 0;

 private:
  void choose(int n);
  void close(int reported);
};

// Adds the dialog over the current scene: the object it lives on, or none
// with the reason in `error` (the review flow's show_dialog).
std::weak_ptr<GameObject> show_review_dialog(Engine& engine, std::string& error);

}  // namespace pm
