/*
 * Shows desktop notices through libnotify and tells whether a notification service answers. Both
 * public functions first go through ensure_init, and failures they detect come back as a Refusal
 * with a readable reason.
 */
#include "platform/notifier.h"

#include <libnotify/notify.h>

#include <mutex>

namespace pm {

namespace {

// libnotify keeps one connection per process; it is made on first use and
// kept, as the library expects.
Result<> ensure_init() {
  static std::once_flag once;
  static bool ok = false;
  // The outcome is remembered, so a failed start is not retried and later calls get the same
  // refusal.
  std::call_once(once, [] { ok = notify_init("purumochi"); });
  if (!ok) return Refusal{"the notification library did not start"};
  return {};
}

// Takes ownership of the error: the text is copied before it is freed.
std::string take_message(GError* e) {
  std::string m = e && e->message ? e->message : "unknown error";
  if (e) g_error_free(e);
  return m;
}

// Empty for no file or one that cannot be converted, such as a relative path.
std::string file_uri(const std::filesystem::path& file) {
  if (file.empty()) return {};
  gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  std::string out = uri ? uri : "";
  g_free(uri);
  return out;
}

}  // namespace

Result<> desktop_notifier_available() {
  if (auto ready = ensure_init(); !ready) return ready;
  char *name = nullptr, *vendor = nullptr, *version = nullptr, *spec = nullptr;
  if (!notify_get_server_info(&name, &vendor, &version, &spec))
    return Refusal{"no desktop notification service answers on the session bus"};
  g_free(name);
  g_free(vendor);
  g_free(version);
  g_free(spec);
  return {};
}

Result<> show_on_desktop(const DesktopNotice& notice) {
  if (auto ready = ensure_init(); !ready) return ready;
  const std::string icon = file_uri(notice.small_icon);
  NotifyNotification* n =
      notify_notification_new(notice.title.c_str(), notice.text.c_str(), icon.empty() ? nullptr : icon.c_str());
  if (!notice.large_icon.empty())
    notify_notification_set_hint(n, "image-path", g_variant_new_string(file_uri(notice.large_icon).c_str()));
  if (!notice.desktop_entry.empty())
    notify_notification_set_hint(n, "desktop-entry", g_variant_new_string(notice.desktop_entry.c_str()));
  GError* e = nullptr;
  const bool shown = notify_notification_show(n, &e);
  // Drops only our handle; a notice already shown stays up.
  g_object_unref(G_OBJECT(n));
  if (!shown) return Refusal{"the notification service refused it: " + take_message(e)};
  return {};
}

}  // namespace pm
