// What the page offers the browser build in place of the desktop's device:
// the page's animation frames, the browser's fetch, and the page's
// visibility. Defined only in the browser build (files ending in _web.cpp).
#pragma once

#include <functional>
#include <memory>

#include "device/web.h"
#include "engine/engine.h"

namespace pm::browser {

// Calls `frame` from the browser's animation frames (about 60 a second,
// none while the page is hidden) until it returns false. Returns at once: the
// page keeps the program alive between frames.
void run_frames(std::function<bool()> frame);

// True while run_frames has a loop going.
bool frames_running();

// The part of a canvas of `pixels` that the page's env(safe-area-inset-*)
// leaves uncovered (a notch, rounded corners, a home bar), origin bottom left.
ScreenRect safe_area(Vec2 pixels);

// Web requests through the browser's fetch(), with the desktop's limits: the
// total time, the low-speed cut-off and the size cap; http and https only.
// The browser has no separate connect step to time: its own connect timeout
// applies, inside the total. A page may only read replies from its own
// origin or from servers that allow it (CORS); others fail as network errors.
std::unique_ptr<WebTransport> make_fetch_transport(WebLimits limits = {});

}  // namespace pm::browser
