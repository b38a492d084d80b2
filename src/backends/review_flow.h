// The store's in-app review flow, on a local stand-in: request, then launch,
// each completing later on the main thread.
//
// A request completes at the next frame: with review information, or with an
// error when the device has no network (the store cannot be reached). A launch
// with that information has the host show the review dialog (the game's is
// ui/review_dialog.h) and completes when the player closes it, or when the
// dialog goes with its scene. The flow never tells the game what the player
// chose, as a real store's does not.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_service.h"
#include "storage/store_task.h"

namespace pm {

class GameObject;

struct ReviewFlowSetup {
  // Whether the store can be reached now; a request fails when it cannot.
  std::function<bool()> store_reachable;
  // Shows the dialog over the current scene: the object it lives on, or
  // none with the reason in `error`.
  std::function<std::weak_ptr<GameObject>(std::string& error)> show_dialog;
  // Diagnostics; may be empty.
  std::function<void(const std::string&)> log;
};

class ReviewFlow : public EngineService {
 public:
  explicit ReviewFlow(ReviewFlowSetup setup) : setup_(std::move(setup)) {}

  std::shared_ptr<StoreTask> request();
  // `info` is a completed request; anything else completes with an error.
  std::shared_ptr<StoreTask> launch(const StoreTask& info);
  // Engine, once a frame before routines resume.
  void poll() override;
  // The dialog, when the player closes it (stars 0 for none chosen); the
  // dialog takes itself away.
  void dialog_closed(int stars);

 private:
  void log(const std::string& line) const {
    if (setup_.log) setup_.log(line);
  }
  ReviewFlowSetup setup_;
  std::vector<std::shared_ptr<StoreTask>> requests_;
  std::vector<std::weak_ptr<StoreTask>> granted_;  // requests that carry review information
  std::shared_ptr<StoreTask> launch_;
  std::vector<std::shared_ptr<StoreTask>> refused_;  // launches that fail at the next poll
  std::weak_ptr<GameObject> dialog_;
};

}  // namespace pm
