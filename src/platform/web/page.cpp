// The page's animation frames drive the game: one call of the frame function
// per requestAnimationFrame. The page's script also runs one frame at once
// when the page is hidden (purumochi_frame_now), since a hidden page gets no
// animation frames and the game must hear that it went to the background.
#include <emscripten.h>

#include "platform/web/page.h"

namespace pm::browser {

namespace {
std::function<bool()> g_frame;
bool g_first_shown = false;

EM_JS(void, pm_first_frame, (), { Module.purumochiFirstFrame(performance.now()); });

// The figures script (web/figures.mjs) reads how long each frame's work took.
EM_JS(void, pm_frame_work, (double ms), {
  if (Module.purumochiFrameWork) Module.purumochiFrameWork.push(ms);
});

EM_JS(void, pm_safe_insets, (float* out), {
  const insets = Module.purumochiSafeInsets();
  for (let i = 0; i < 4; i++) HEAPF32[(out >> 2) + i] = insets[i];
});

void step(void*) {
  if (!g_frame) return;
  const double begin = emscripten_get_now();
  const bool go_on = g_frame();
  pm_frame_work(emscripten_get_now() - begin);
  if (!g_first_shown) {
    g_first_shown = true;
    // The page learns when the first frame was drawn (for its figures).
    pm_first_frame();
  }
  if (!go_on) {
    g_frame = nullptr;
    emscripten_cancel_main_loop();
  }
}
}  // namespace

void run_frames(std::function<bool()> frame) {
  g_frame = std::move(frame);
  // fps 0: the browser's animation frames; no simulated infinite loop, so
  // the caller returns and the page keeps running.
  emscripten_set_main_loop_arg(step, nullptr, 0, 0);
}

bool frames_running() { return static_cast<bool>(g_frame); }

SafeInsets safe_insets() {
  float inset[4] = {};  // top, right, bottom, left
  pm_safe_insets(inset);
  return {inset[0], inset[1], inset[2], inset[3]};
}

}  // namespace pm::browser

extern "C" EMSCRIPTEN_KEEPALIVE void purumochi_frame_now() { pm::browser::step(nullptr); }
