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
// when there is one (the `notify-send` program, run with an argument vector).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/date_time.h"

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
  // The schedule in `file` (loaded now); an empty path keeps it in memory only.
  Notifications(std::filesystem::path file, Log* log);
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

  const std::vector<NotificationChannel>& channels() const { return channels_; }
  // Scheduled and shown notifications, in the order they were scheduled.
  const std::vector<Notification>& all() const { return items_; }

 private:
  void write();
  std::filesystem::path file_;
  Log* log_;
  std::vector<NotificationChannel> channels_;
  std::vector<Notification> items_;
  bool dirty_ = false;
};

// Shows `n` through the desktop's notification service, if one is installed.
// Returns false (with `error`) when there is none or it could not be started.
bool show_on_desktop(const Notification& n, std::string& error);

}  // namespace pm
