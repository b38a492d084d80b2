// `purumochi notifications`: the reminders scheduled in the data directory,
// listed (only read), or with --deliver-due shown on the desktop when their
// time has come, as the user timer does every minute while the game is closed.
#include <CLI/CLI.hpp>
#include <memory>

#include "app/command_line.h"
#include "app/command_options.h"
#include "app/notification_list.h"
#include "app/reminders.h"

namespace pm::app {

namespace {
struct Reminders {
  EngineOptions engine;
  bool deliver_due = false;
};

int run(const Reminders& r, std::ostream& out, std::ostream& err) {
  const std::filesystem::path dir = r.engine.data_dir.value_or(default_data_dir());
  if (!r.deliver_due) return list_notifications(dir, out);
  DueDelivery delivery;
  delivery.data_dir = dir;
  delivery.now = local_now();
  delivery.service_available = desktop_notifier_available;
  delivery.show = [icons = icon_cache_dir()](const Notification& n) { return show_on_desktop(desktop_notice(n, icons)); };
  return deliver_due_reminders(delivery, out, err);
}
}  // namespace

CommandRun add_notifications_command(CLI::App& cmd) {
  auto r = std::make_shared<Reminders>();
  add_data_dir_option(cmd, r->engine, "$XDG_DATA_HOME/purumochi");
  cmd.add_flag("--deliver-due", r->deliver_due,
               "show the reminders whose time has come on the desktop and mark them shown "
               "(nothing while the game runs: it shows its own)");
  return [r](std::ostream& out, std::ostream& err) { return run(*r, out, err); };
}

}  // namespace pm::app
