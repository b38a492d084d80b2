/*
 * Keeps the channels and notifications in memory and mirrors them to one JSON file. The
 * constructor loads the file; the changing methods only set dirty_, and flush() or deliver_due()
 * then leads to write(). There schedule_signature() is compared with written_, the signature of
 * what the file holds, so changes that end in the same schedule cost no disk write. An empty file_
 * turns writing off.
 */
#include "engine/notifications.h"

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/json_file.h"

namespace pm {

using nlohmann::json;

namespace {

constexpr std::string_view kWhat = "notification schedule";
constexpr int kFormat = 1;

json channel_json(const NotificationChannel& c) {
  return {{"id", c.id},
          {"name", c.name},
          {"description", c.description},
          {"importance", c.importance},
          {"show_badge", c.show_badge},
          {"lights", c.lights},
          {"vibration", c.vibration},
          {"bypass_dnd", c.bypass_dnd},
          {"lockscreen", c.lockscreen}};
}

// Each field is required: a reader that throws makes the constructor's load refuse the whole file.
// Adding a field here needs the same key in channel_json, and files saved without it would be
// refused.
NotificationChannel channel_from(const json& j, const std::string& where) {
  NotificationChannel c;
  c.id = json_text(j, "id", where);
  c.name = json_text(j, "name", where);
  c.description = json_text(j, "description", where);
  c.importance = static_cast<int>(json_integer(j, "importance", where, INT_MIN, INT_MAX));
  c.show_badge = json_bool(j, "show_badge", where);
  c.lights = json_bool(j, "lights", where);
  c.vibration = json_bool(j, "vibration", where);
  c.bypass_dnd = json_bool(j, "bypass_dnd", where);
  c.lockscreen = json_text(j, "lockscreen", where);
  return c;
}

json notification_json(const Notification& n) {
  return {{"channel", n.channel},
          {"title", n.title},
          {"text", n.text},
          {"small_icon", n.small_icon},
          {"large_icon", n.large_icon},
          {"number", n.number},
          {"fire_at", date_time_field(n.fire_at)},
          {"scheduled_at", date_time_field(n.scheduled_at)},
          {"shown", n.shown}};
}

Notification notification_from(const json& j, const std::string& where) {
  Notification n;
  n.channel = json_text(j, "channel", where);
  n.title = json_text(j, "title", where);
  n.text = json_text(j, "text", where);
  n.small_icon = json_text(j, "small_icon", where);
  n.large_icon = json_text(j, "large_icon", where);
  n.number = static_cast<int>(json_integer(j, "number", where, INT_MIN, INT_MAX));
  n.fire_at = json_date_time(j, "fire_at", where);
  n.scheduled_at = json_date_time(j, "scheduled_at", where);
  n.shown = json_bool(j, "shown", where);
  return n;
}

}  // namespace

Notifications::Notifications(std::filesystem::path file, Log* log, DamagedFile damaged)
    : file_(std::move(file)), log_(log) {
  if (file_.empty()) return;
  // Decoded into locals first, so a file refused halfway leaves nothing behind.
  const JsonLoad result = load_json_file(file_, kWhat, log_, [&](const json& doc) {
    std::vector<NotificationChannel> channels;
    std::vector<Notification> items;
    const json& cs = json_array(doc, "channels", "");
    for (std::size_t i = 0; i < cs.size(); ++i) channels.push_back(channel_from(cs[i], "channels[" + std::to_string(i) + "]"));
    const json& ns = json_array(doc, "notifications", "");
    for (std::size_t i = 0; i < ns.size(); ++i)
      items.push_back(notification_from(ns[i], "notifications[" + std::to_string(i) + "]"));
    channels_ = std::move(channels);
    items_ = std::move(items);
  }, damaged);
  if (result == JsonLoad::stuck) {
    // With no path left, write() returns early, so the damaged file stays untouched for the rest
    // of this object's life.
    file_.clear();
    stuck_ = true;
  }
  // Taken from the loaded data, so a launch that sets up the same channels and reminders again
  // writes nothing. After a missing or set-aside file written_ stays empty, which no signature
  // equals, so the first write goes through.
  if (result == JsonLoad::loaded) written_ = schedule_signature();
}

// Replacing in place keeps the channel's position, and with it the signature, when the same
// channel is registered at every launch.
void Notifications::register_channel(const NotificationChannel& channel) {
  auto same = std::find_if(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == channel.id; });
  if (same != channels_.end())
    *same = channel;
  else
    channels_.push_back(channel);
  dirty_ = true;
}

void Notifications::schedule(Notification n) {
  items_.push_back(std::move(n));
  dirty_ = true;
}

// dirty_ is set even if nothing was removed; the signature comparison in write() absorbs that.
void Notifications::cancel_all() {
  std::erase_if(items_, [](const Notification& n) { return !n.shown; });
  dirty_ = true;
}

void Notifications::clear_shown() {
  std::erase_if(items_, [](const Notification& n) { return n.shown; });
  dirty_ = true;
}

int Notifications::deliver_due(const DateTime& now, const std::function<void(const Notification&)>& show) {
  std::vector<std::size_t> due;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (!items_[i].shown && items_[i].fire_at <= now) due.push_back(i);
  if (due.empty()) return 0;
  // Stable, so equal times keep the order they were scheduled in. With now at 12:00 and items at
  // 11:00, 09:00 and 13:00, due is {0, 1}, sorted to {1, 0}, and the method returns 2.
  std::stable_sort(due.begin(), due.end(),
                   [&](std::size_t a, std::size_t b) { return items_[a].fire_at < items_[b].fire_at; });

  // Marked and saved before anyone sees them, so a crash while showing can
  // never show one twice; `show` gets copies, free to schedule more.
  std::vector<Notification> shown;
  shown.reserve(due.size());
  for (std::size_t i : due) {
    items_[i].shown = true;
    shown.push_back(items_[i]);
  }
  // Does not wait for flush(). The shown flag is part of the signature, so write() sees a change.
  // A notification scheduled from inside show sets dirty_ again and is left to the next flush().
  write();
  if (show)
    for (const Notification& n : shown) show(n);
  return static_cast<int>(shown.size());
}

void Notifications::flush() {
  if (dirty_) write();
}

// Rescheduling the same reminders (every launch's daily check) only changes
// when they were scheduled: not worth a durable rewrite of the file.
std::string Notifications::schedule_signature() const {
  // json objects keep their keys sorted, so equal schedules dump to equal text.
  json doc = {{"channels", json::array()}, {"notifications", json::array()}};
  for (const auto& c : channels_) doc["channels"].push_back(channel_json(c));
  for (const auto& n : items_) {
    json item = notification_json(n);
    item.erase("scheduled_at");
    doc["notifications"].push_back(std::move(item));
  }
  return doc.dump();
}

void Notifications::write() {
  dirty_ = false;
  if (file_.empty()) return;
  std::string signature = schedule_signature();
  if (signature == written_) return;
  json doc = {{"format", kFormat}, {"channels", json::array()}, {"notifications", json::array()}};
  for (const auto& c : channels_) doc["channels"].push_back(channel_json(c));
  for (const auto& n : items_) doc["notifications"].push_back(notification_json(n));
  // written_ moves on only after success, so contents that failed to reach the disk are not taken
  // for saved.
  if (write_json_file(file_, kWhat, log_, doc)) written_ = std::move(signature);
}

}  // namespace pm
