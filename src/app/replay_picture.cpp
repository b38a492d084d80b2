#include "app/replay_picture.h"

#include <chrono>

#include "app/replay_check.h"
#include "content/register.h"
#include "engine/engine.h"
#include "render/offscreen.h"
#include "render/webp_file.h"
#include "ui/ui_layout.h"

namespace pm::app {

namespace {
// Every sixth frame of the play, each shown for a 30th of a second: three
// times the play's own pace, about six seconds for a play of twenty.
constexpr int kEveryFrames = 6;
constexpr int kShownMs = 33;
}  // namespace

PictureResult write_replay_picture(Engine& engine, const Replay& replay, const PictureRequest& request) {
  const auto wall = std::chrono::steady_clock::now();
  PictureResult result;
  const int plays = static_cast<int>(replay.plays.size());
  const int play = request.play == 0 ? plays : request.play;
  if (play < 1 || play > plays) {
    result.error = "the visit has plays 1 to " + std::to_string(plays) + ", not " + std::to_string(play);
    return result;
  }
  std::string error;
  auto renderer = OffscreenRenderer::open(request.size, engine.log(), error);
  if (!renderer) {
    result.error = "no offscreen rendering: " + error;
    return result;
  }
  content::add_pictures(renderer->pictures());
  auto webp = AnimatedWebp::start(static_cast<int>(request.size.x), static_cast<int>(request.size.y), error);
  if (!webp) {
    result.error = error;
    return result;
  }
  // The screen the picture shows, from the launch on, as a screenshot has it.
  engine.set_screen_size(request.size);
  engine.set_canvas_size(canvas_view(engine).size);
  int frame_in_play = 0;
  const ReplayVerdict verdict = check_replay(engine, replay, nullptr, [&](int under_way) {
    if (under_way != play || !error.empty()) return;
    if (frame_in_play++ % kEveryFrames != 0) return;
    if (!webp->add(renderer->render(engine), kShownMs, error)) return;
  });
  if (!error.empty()) {
    result.error = error;
    return result;
  }
  if (verdict.refused || (verdict.departed_play != 0 && verdict.departed_play <= play)) {
    result.error = verdict.message;
    return result;
  }
  result.bytes = webp->write(request.file, error);
  if (result.bytes == 0) {
    result.error = error;
    return result;
  }
  result.frames = webp->frames();
  result.seconds = webp->frames() * kShownMs / 1000.0;
  result.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
  return result;
}

}  // namespace pm::app
