// An operation of a store service (review flow, leaderboard) that completes
// later, on the main thread, with or without an error.
#pragma once

#include <string>

namespace pm {

class StoreTask {
 public:
  bool done() const { return done_; }
  // "" when it succeeded; otherwise what went wrong, for the diagnostic log.
  const std::string& error() const { return error_; }
  void complete(std::string error = "") {
    if (done_) return;
    error_ = std::move(error);
    done_ = true;
  }

 private:
  std::string error_;
  bool done_ = false;
};

}  // namespace pm
