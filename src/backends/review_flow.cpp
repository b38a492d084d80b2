#include "backends/review_flow.h"

#include <algorithm>
#include <utility>

#include "engine/game_object.h"

namespace pm {

std::shared_ptr<StoreTask> ReviewFlow::request() {
  auto task = std::make_shared<StoreTask>();
  requests_.push_back(task);
  return task;
}

std::shared_ptr<StoreTask> ReviewFlow::launch(const StoreTask& info) {
  auto task = std::make_shared<StoreTask>();
  // A request the game let go of carries nothing any more.
  std::erase_if(granted_, [](const std::weak_ptr<StoreTask>& g) { return g.expired(); });
  auto granted = std::find_if(granted_.begin(), granted_.end(),
                              [&](const std::weak_ptr<StoreTask>& g) { return g.lock().get() == &info; });
  if (granted == granted_.end() || launch_) {
    // Only a request's own information launches the flow, once, one at a time.
    refused_.push_back(task);
    return task;
  }
  granted_.erase(granted);
  std::string error;
  dialog_ = setup_.show_dialog ? setup_.show_dialog(error) : std::weak_ptr<GameObject>();
  if (dialog_.expired()) {
    log("review flow: the dialog cannot be shown: " + error);
    refused_.push_back(task);
    return task;
  }
  launch_ = task;
  return task;
}

void ReviewFlow::poll() {
  for (auto& r : requests_) {
    if (setup_.store_reachable && !setup_.store_reachable()) {
      r->complete("the store cannot be reached: no network");
    } else {
      r->complete();
      granted_.push_back(r);
    }
  }
  requests_.clear();
  for (auto& r : refused_) r->complete("no review information to launch with");
  refused_.clear();
  // The dialog went with its scene: the flow is over.
  if (launch_) {
    auto dialog = dialog_.lock();
    if (!dialog || dialog->removal_requested()) std::exchange(launch_, nullptr)->complete();
  }
}

void ReviewFlow::dialog_closed(int stars) {
  log("review flow: closed with " + std::to_string(stars) + " stars");
  dialog_.reset();
  if (launch_) std::exchange(launch_, nullptr)->complete();
}

}  // namespace pm
