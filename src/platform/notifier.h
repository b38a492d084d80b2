// The desktop's notification service (the freedesktop.org notification
// service on the session bus, through libnotify). Used by the game while it
// runs and by `purumochi notifications --deliver-due` while it is closed. A
// page has none (platform_traits().desktop_notifications is false): there
// both calls say so and show nothing.
#pragma once

#include <filesystem>
#include <string>

#include "base/result.h"

namespace pm {

struct DesktopNotice {
  std::string title;
  std::string text;
  std::filesystem::path small_icon;  // PNG file shown as the notice's app icon (optional)
  std::filesystem::path large_icon;  // PNG file shown as its image (optional)
  std::string desktop_entry;         // the desktop file's id without ".desktop", for the desktop to match
};

// Whether a notification service answers on the session bus; refused with why not.
Result<> desktop_notifier_available();

// Shows one notice. Refused when there is no service or it refused.
Result<> show_on_desktop(const DesktopNotice& notice);

}  // namespace pm
