// The app's reminders, on the device's local-notification facility: one
// channel, and notifications that fire a number of seconds from now.
#pragma once

#include <string>

namespace pm {
class Engine;
}

namespace pm::lobby {

class LocalPushNotification {
 public:
  // A channel at high importance, with no badge, lights, vibration or
  // do-not-disturb bypass, and private on the lock screen.
  static void RegisterChannel(Engine& engine, const std::string& cannelId, const std::string& title,
                              const std::string& description);
  // Cancels every scheduled notification, then removes every shown one.
  static void AllClear(Engine& engine);
  static void AddSchedule(Engine& engine, const std::string& title, const std::string& message, int badgeCount,
                          int elapsedTime, const std::string& cannelId);

 private:
  static void SetAndroidNotification(Engine& engine, const std::string& title, const std::string& message,
                                     int badgeCount, int elapsedTime, const std::string& cannelId);
};

}  // namespace pm::lobby
