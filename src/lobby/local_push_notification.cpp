/*
 * Turns the app's reminder calls into requests to the engine's notification service. AddSchedule
 * passes its arguments unchanged to SetAndroidNotification, which builds the notification and
 * hands it over. The class holds no state; a channel and its reminders are tied only by the id
 * string given to both calls.
 */
#include "lobby/local_push_notification.h"

#include "engine/engine.h"
#include "engine/notifications.h"

namespace pm::lobby {

void LocalPushNotification::RegisterChannel(Engine& engine, const std::string& cannelId, const std::string& title,
                                            const std::string& description) {
  NotificationChannel channel;
  channel.id = cannelId;
  channel.name = title;
  channel.description = description;
  engine.notifications().register_channel(channel);
}

// Pending reminders go first, so none can come due after the shown ones are cleared.
void LocalPushNotification::AllClear(Engine& engine) {
  engine.notifications().cancel_all();
  engine.notifications().clear_shown();
}

void LocalPushNotification::AddSchedule(Engine& engine, const std::string& title, const std::string& message,
                                        int badgeCount, int elapsedTime, const std::string& cannelId) {
  SetAndroidNotification(engine, title, message, badgeCount, elapsedTime, cannelId);
}

void LocalPushNotification::SetAndroidNotification(Engine& engine, const std::string& title,
                                                   const std::string& message, int badgeCount, int elapsedTime,
                                                   const std::string& cannelId) {
  Notification n;
  n.channel = cannelId;
  n.title = title;
  n.text = message;
  n.small_icon = "icon_0";
  n.large_icon = "icon_1";
  n.number = badgeCount;
  n.scheduled_at = engine.local_time();
  // Counted from the single clock reading above: elapsedTime 90 fires 90 seconds after
  // scheduled_at.
  n.fire_at = n.scheduled_at.plus({elapsedTime * TimeSpan::kSecond});
  engine.notifications().schedule(std::move(n));
}

}  // namespace pm::lobby
