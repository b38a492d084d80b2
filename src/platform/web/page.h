// What a page offers the program in place of a desktop's main loop and
// window: the browser's animation frames and the page's safe area. The web
// build's alone.
#pragma once

#include <functional>

namespace pm::browser {

// Calls `frame` from the browser's animation frames (about 60 a second,
// none while the page is hidden) until it returns false. Returns at once: the
// page keeps the program alive between frames.
void run_frames(std::function<bool()> frame);

// True while run_frames has a loop going.
bool frames_running();

// How far the page's env(safe-area-inset-*) reaches into the canvas from each
// edge (a notch, rounded corners, a home bar), in pixels.
struct SafeInsets {
  float top = 0, right = 0, bottom = 0, left = 0;
};
SafeInsets safe_insets();

}  // namespace pm::browser
