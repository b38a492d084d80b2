// A play of a replay as a short moving picture: the visit re-simulated
// headless, and the frames of the chosen play drawn by the offscreen renderer
// into an animated WebP, sped up so that a play lasts a few seconds.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "app/replay.h"
#include "engine/math.h"

namespace pm::app {

struct PictureRequest {
  std::filesystem::path file;
  Vec2 size{270, 480};
  int play = 0;  // 1 onwards; 0: the last
};

struct PictureResult {
  std::string error;  // empty when written
  std::size_t bytes = 0;
  int frames = 0;
  double seconds = 0;      // how long the picture runs
  double wall_seconds = 0; // re-simulating, drawing and encoding
};

// Re-simulates `replay` on `engine` (one made for it alone) and writes the
// chosen play. A replay that departs before that play ends is not drawn.
PictureResult write_replay_picture(Engine& engine, const Replay& replay, const PictureRequest& request);

}  // namespace pm::app
