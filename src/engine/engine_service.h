// What the engine knows of a service the host hands it (the ad network, the
// accounts, the leaderboard, the review flow): it keeps the service, polls it
// once a frame on the main thread and tells it when a new launch starts.
// Knowing no more lets the engine build without the folders that define the
// services; the game reaches each one through its typed accessor
// (Engine::ads(), ...) and includes that service's own header.
#pragma once

namespace pm {

class EngineService {
 public:
  virtual ~EngineService() = default;
  // Main thread, once a frame, after the web transport: runs the completions
  // of work that has finished.
  virtual void poll() {}
  // A new launch of the app (Engine::reset_process): what the last launch
  // left pending is dropped.
  virtual void new_launch() {}
};

}  // namespace pm
