#include "platform/notifier.h"

#include <libnotify/notify.h>

#include <mutex>

namespace pm {

namespace {

// libnotify keeps one connection per process; it is made on first use and
// kept, as the library expects.
bool ensure_init(std::string& error) {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = notify_init("purumochi"); });
  if (!ok) error = "the notification library did not start";
  return ok;
}

std::string take_message(GError* e) {
  std::string m = e && e->message ? e->message : "unknown error";
  if (e) g_error_free(e);
  return m;
}

std::string file_uri(const std::filesystem::path& file) {
  if (file.empty()) return {};
  gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  std::string out = uri ? uri : "";
  g_free(uri);
  return out;
}

}  // namespace

bool desktop_notifier_available(std::string& error) {
  if (!ensure_init(error)) return false;
  char *name = nullptr, *vendor = nullptr, *version = nullptr, *spec = nullptr;
  if (!notify_get_server_info(&name, &vendor, &version, &spec)) {
    error = "no desktop notification service answers on the session bus";
    return false;
  }
  g_free(name);
  g_free(vendor);
  g_free(version);
  g_free(spec);
  return true;
}

bool show_on_desktop(const DesktopNotice& notice, std::string& error) {
  if (!ensure_init(error)) return false;
  const std::string icon = file_uri(notice.small_icon);
  NotifyNotification* n =
      notify_notification_new(notice.title.c_str(), notice.text.c_str(), icon.empty() ? nullptr : icon.c_str());
  if (!notice.large_icon.empty())
    notify_notification_set_hint(n, "image-path", g_variant_new_string(file_uri(notice.large_icon).c_str()));
  if (!notice.desktop_entry.empty())
    notify_notification_set_hint(n, "desktop-entry", g_variant_new_string(notice.desktop_entry.c_str()));
  GError* e = nullptr;
  const bool shown = notify_notification_show(n, &e);
  if (!shown) error = "the notification service refused it: " + take_message(e);
  g_object_unref(G_OBJECT(n));
  return shown;
}

}  // namespace pm
