// Local notifications: channels, a schedule of notifications that fire at a
// local time, cancelling and clearing. The schedule is kept in one file in the
// player's data directory, written atomically by flush() (the engine flushes
// at the end of every frame, so the changes of one frame cost one durable
// write) and at once when notifications are delivered, so it survives
// restarts and crashes; a damaged file is reported and set aside, and
// the schedule starts empty.
//
// While the game runs, the host calls deliver_due() now and then: whatever has
// come due is marked shown and handed to the desktop's notification service
// (desktop_notifier.h). While it is closed, `purumochi notifications
// --deliver-due` does the same from a user timer; a lock on the data
// directory (file_lock.h) lets only one of them deliver.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/date_time.h"
#include "engine/json_file.h"

namespace pm {

class Log;

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  int importance = 4;  // high
  bool show_badge = false;
  bool lights = false;
  bool vibration = false;
  bool bypass_dnd = false;
  std::string lockscreen = "private";
};

struct Notification {
  std::string channel;
  std::string title;
  std::string text;
  std::string small_icon;
  std::string large_icon;
  int number = 0;
  DateTime fire_at;
  DateTime scheduled_at;
  bool shown = false;  // delivered and not yet cleared
};

class Notifications {
 public:
  // The schedule in `file` (loaded now); an empty path keeps it in memory
  // only. A reader that is not the game (`damaged` = leave) reports a
  // damaged file and leaves it as it is, and then writes nothing.
  Notifications(std::filesystem::path file, Log* log, DamagedFile damaged = DamagedFile::set_aside);
  ~Notifications() { flush(); }
  Notifications(const Notifications&) = delete;
  Notifications& operator=(const Notifications&) = delete;

  void register_channel(const NotificationChannel& channel);
  // Adds a notification to the schedule (its channel need not be registered).
  void schedule(Notification n);
  // Removes every scheduled notification that has not been shown.
  void cancel_all();
  // Removes every shown notification.
  void clear_shown();

  // Marks every scheduled notification whose time is at or before `now` as
  // shown, calling `show` for each (in fire order); returns how many.
  int deliver_due(const DateTime& now, const std::function<void(const Notification&)>& show);

  // Writes the schedule when it changed since the last write.
  void flush();

  // The file could not be used and is left alone: nothing will be written.
  bool stuck() const { return stuck_; }

  const std::vector<NotificationChannel>& channels() const { return channels_; }
  // Scheduled and shown notifications, in the order they were scheduled.
  const std::vector<Notification>& all() const { return items_; }

 private:
  void write();
  // The schedule as the file holds it, apart from when each was scheduled.
  std::string schedule_signature() const;
  std::filesystem::path file_;
  Log* log_;
  std::vector<NotificationChannel> channels_;
  std::vector<Notification> items_;
  bool dirty_ = false;
  bool stuck_ = false;
  std::string written_;  // schedule_signature() of the file's contents
};

}  // namespace pm
