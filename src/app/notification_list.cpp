/*
 * Opens the notification schedule in a data directory without moving a damaged file, then prints
 * the log's notes, the channels and the notifications.
 */
#include "app/notification_list.h"

#include "engine/log.h"
#include "engine/notifications.h"

namespace pm::app {

int list_notifications(const std::filesystem::path& data_dir, std::ostream& out) {
  Log log;
  const std::filesystem::path file = data_dir / "notifications.json";
  Notifications schedule(file, &log, DamagedFile::leave);  // a listing never moves a file
  // Printed after the schedule is constructed, so that whatever it logged while opening comes
  // ahead of the listing.
  for (const std::string& line : log.lines()) out << "note: " << line << "\n";
  out << "schedule: " << file.string() << "\n";
  for (const NotificationChannel& c : schedule.channels())
    out << "channel " << c.id << ": " << c.name << " (" << c.description << "), importance " << c.importance << "\n";
  if (schedule.all().empty()) out << "nothing scheduled\n";
  for (const Notification& n : schedule.all())
    out << n.fire_at.text() << "  [" << n.channel << "] #" << n.number << "  " << n.title << ": " << n.text
        << "  (icons " << n.small_icon << ", " << n.large_icon << ")" << (n.shown ? "  shown" : "") << "\n";
  // An empty schedule is a normal answer, not a failure.
  return 0;
}

}  // namespace pm::app
