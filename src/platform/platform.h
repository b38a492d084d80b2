// What differs between the places the game runs: a desktop, or a web page.
// Each has its own folder beside this file (desktop/, web/); the build takes
// the one it is for, and the rest of the game asks here instead of testing
// which it is. The platform's services have their own headers in this folder:
// device.h (reachability, helper programs, links), web_transport.h (and
// scripted_web.h, the headless transport every platform has), file_lock.h,
// notifier.h, font_file.h, webp_encoder.h; web/ adds the page's own.
#pragma once

#include <string_view>

namespace pm {

struct PlatformTraits {
  std::string_view name;  // "desktop" or "web"
  // The player can end the program from the pause menu (a page cannot close
  // its own tab).
  bool can_quit = true;
  // Background work may run on threads of its own (a page built without
  // them does it in the frame that asks).
  bool worker_threads = true;
  // One copy of the game per data directory, held with a file lock (a page's
  // data directory is its own copy, in the browser's storage).
  bool locks_data_dir = true;
  // The window takes its fullscreen and scale from the settings (a page's
  // canvas follows the page).
  bool window_follows_settings = true;
  // Each frame waits for the one before it to be drawn (a browser paces its
  // page's frames itself and allows no waiting).
  bool waits_for_drawn_frame = true;
  // Reminders can be shown as the desktop's notifications.
  bool desktop_notifications = true;
  // Helper programs can be started (the picture writer, the link opener).
  bool starts_programs = true;
};

const PlatformTraits& platform_traits();

// Quietens the sound system's own messages on standard error, where it has
// any: the audio device's log line already says when the game runs silent.
void quiet_sound_system();

}  // namespace pm
