#include "platform/platform.h"

namespace pm {

const PlatformTraits& platform_traits() {
  static const PlatformTraits web{
      .name = "web",
      .can_quit = false,
#ifdef __EMSCRIPTEN_PTHREADS__
      .worker_threads = true,
#else
      .worker_threads = false,
#endif
      .locks_data_dir = false,
      .window_follows_settings = false,
      .waits_for_drawn_frame = false,
      .desktop_notifications = false,
      .starts_programs = false,
  };
  return web;
}

// The browser's sound output prints nothing of its own.
void quiet_sound_system() {}

}  // namespace pm
