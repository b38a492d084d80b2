/*
 * Delivers due reminders to the desktop while the game is closed, and keeps the pictures they show
 * as PNG files in a cache directory. A delivery run takes the game's lock first, then reads the
 * schedule, and asks the notification service only once something is due. Reminders go out through
 * the caller's show function, whose refusals become the exit code. Building a notice paints a
 * missing picture on first use and afterwards reuses the file.
 */
#include "app/reminders.h"

#include <algorithm>
#include <cstdlib>

#include "content/register.h"
#include "platform/file_lock.h"
#include "engine/log.h"
#include "render/picture_library.h"
#include "render/png_file.h"

namespace pm::app {

std::filesystem::path icon_cache_dir() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // A relative path is passed over, just like an unset or empty one, and HOME decides instead.
  if (cache && *cache && std::filesystem::path(cache).is_absolute())
    return std::filesystem::path(cache) / "purumochi" / "icons";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".cache" / "purumochi" / "icons";
}

std::filesystem::path notification_icon_file(const std::filesystem::path& dir, const std::string& resource) {
  namespace fs = std::filesystem;
  if (resource.empty()) return {};
  const fs::path file = dir / (resource + ".png");
  std::error_code ec;
  // A file already there is returned as it is, so a changed picture shows only once the old file
  // is gone.
  if (fs::exists(file, ec)) return file;
  fs::create_directories(dir, ec);
  Log log;
  PictureLibrary pictures;
  content::add_pictures(pictures);
  if (!pictures.has(resource)) return {};
  // Written aside and renamed, so a reader never sees half a picture.
  fs::path partial = file;
  partial += ".part";
  if (!write_png(pictures.get(resource, log), partial)) return {};
  fs::rename(partial, file, ec);
  return ec ? fs::path() : file;
}

DesktopNotice desktop_notice(const Notification& n, const std::filesystem::path& icon_dir) {
  return {n.title, n.text, notification_icon_file(icon_dir, n.small_icon), notification_icon_file(icon_dir, n.large_icon),
          kDesktopId};
}

int deliver_due_reminders(const DueDelivery& d, std::ostream& out, std::ostream& err) {
  namespace fs = std::filesystem;
  const fs::path file = d.data_dir / "notifications.json";
  std::error_code ec;
  if (!fs::exists(file, ec)) return 0;  // never scheduled: nothing to do, nothing made

  auto lock = FileLock::try_exclusive(d.data_dir / kGameLockFile);
  if (!lock) {
    err << "purumochi notifications: " << lock.reason() << "\n";
    return 1;
  }
  // Two levels: a refused result above means locking itself failed, an empty lock here that
  // another process holds it. Once taken, it is kept until return, so the game cannot take it
  // during a delivery.
  if (!*lock) {
    out << "the game is running and shows its own reminders\n";
    return 0;
  }

  Log log;
  Notifications schedule(file, &log, DamagedFile::leave);
  if (schedule.stuck()) {
    for (const std::string& line : log.lines()) err << "purumochi notifications: " << line << "\n";
    return 1;
  }
  const auto& all = schedule.all();
  if (std::none_of(all.begin(), all.end(), [&](const Notification& n) { return !n.shown && n.fire_at <= d.now; }))
    return 0;
  if (auto available = d.service_available(); !available) {
    err << "purumochi notifications: reminders not shown: " << available.reason() << "\n";
    return 1;
  }
  // The callback below returns nothing, so a refusal is only counted here and turns the exit code
  // to 1.
  int failed = 0;
  schedule.deliver_due(d.now, [&](const Notification& n) {
    if (auto shown = d.show(n)) {
      out << "shown: " << n.title << ": " << n.text << " (#" << n.number << ", due " << n.fire_at.text() << ")\n";
    } else {
      err << "purumochi notifications: '" << n.text << "' not shown: " << shown.reason() << "\n";
      ++failed;
    }
  });
  for (const std::string& line : log.lines()) err << "purumochi notifications: " << line << "\n";
  return failed ? 1 : 0;
}

}  // namespace pm::app
