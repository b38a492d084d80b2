// Reminders on the desktop: the notification pictures as files the
// notification service can read, and the delivery that the user timer runs
// every minute while the game is closed.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "base/result.h"
#include "platform/notifier.h"
#include "engine/notifications.h"
#include "engine/date_time.h"

namespace pm::app {

// The lock the running game holds in its data directory.
inline constexpr const char* kGameLockFile = "game.lock";
// The desktop file's id, so the desktop can match notices to the game.
inline constexpr const char* kDesktopId = "org.purumochi.purumochi";

// $XDG_CACHE_HOME/purumochi/icons (~/.cache/purumochi/icons).
std::filesystem::path icon_cache_dir();
// `dir`/RESOURCE.png, painted from the picture named `resource` when missing;
// empty when it cannot be written.
std::filesystem::path notification_icon_file(const std::filesystem::path& dir, const std::string& resource);
// What the desktop shows for `n`: its title, text and both pictures.
DesktopNotice desktop_notice(const Notification& n, const std::filesystem::path& icon_dir);

struct DueDelivery {
  std::filesystem::path data_dir;
  DateTime now;
  // Whether the notification service answers; refused with a reason.
  std::function<Result<>()> service_available;
  // Shows one reminder; refused with a reason.
  std::function<Result<>(const Notification&)> show;
};

// Shows every reminder in data_dir whose time has come and marks it shown,
// unless the game is running (it delivers its own). Returns 0 when done or
// nothing was due, 1 when the schedule is damaged or no service answers;
// both leave the schedule as it was, for the next run.
int deliver_due_reminders(const DueDelivery& delivery, std::ostream& out, std::ostream& err);

}  // namespace pm::app
