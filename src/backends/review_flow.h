// The store's in-app review flow, on a local stand-in: request, then launch,
// each completing later on the main thread.
//
// A request completes at the next frame: with review information, or with an
// error when the device has no network (the store cannot be reached). A launch
// with that information shows the review dialog (scenes/review_dialog.scene)
// over the current scene and completes when the player closes it, or when the
// dialog goes with its scene (its controls are ui/review_dialog.h). The flow
// never tells the game what the player chose, as a real store's does not.
#pragma once

#include <memory>
#include <vector>

#include "engine/engine_service.h"
#include "storage/store_task.h"

namespace pm {

class Engine;
class GameObject;

class ReviewFlow : public EngineService {
 public:
  explicit ReviewFlow(Engine& engine) : engine_(engine) {}

  std::shared_ptr<StoreTask> request();
  // `info` is a completed request; anything else completes with an error.
  std::shared_ptr<StoreTask> launch(const StoreTask& info);
  // Engine, once a frame before routines resume.
  void poll() override;
  // The dialog, when the player closes it (stars 0 for none chosen).
  void dialog_closed(int stars);

 private:
  Engine& engine_;
  std::vector<std::shared_ptr<StoreTask>> requests_;
  std::vector<std::weak_ptr<StoreTask>> granted_;  // requests that carry review information
  std::shared_ptr<StoreTask> launch_;
  std::vector<std::shared_ptr<StoreTask>> refused_;  // launches that fail at the next poll
  std::weak_ptr<GameObject> dialog_;
};

}  // namespace pm
