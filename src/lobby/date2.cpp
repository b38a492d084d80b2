/*
 * Asks a configured endpoint for the date and decides from the reply whether the day's bonus panel
 * opens. start() and on_resume() close the panel and launch check(), a routine that waits for the
 * reply without blocking the frame. A readable date goes to day_step(), which replaces the
 * reminders, compares the shifted day with the stored one and saves. A failed request or
 * unreadable reply ends the routine before anything is stored.
 */
#include "lobby/date2.h"

#include <array>

#include "data/keys.h"
#include "engine/routine.h"
#include "lobby/local_push_notification.h"
#include "platform/web_transport.h"
#include "engine/engine.h"
#include "engine/scene_refs.h"
#include "engine/utf8.h"
#include "storage/settings_store.h"

namespace pm::lobby {

namespace keys = data::keys;

namespace {

constexpr int kShiftHours = 4;  // the endpoint's 20:00 is the shifted day's midnight
constexpr const char* kChannel = "kaku1";
constexpr const char* kTitle = "ぷるもち";

struct Reminder {
  const char* text;
  int badge;
  int after_boundary;  // seconds after the next day boundary
};
// The offsets are whole days plus 30 seconds: 86430 is one day, 172830 two, 864030 ten and 2592030
// thirty.
constexpr Reminder kReminders[] = {
    {"ボーナスコインが配布されました!", 1, 30},
    {"ボーナスコインが配布されました!", 2, 86430},
    {"ボーナスコインが配布されました!", 3, 172830},
    {"久しぶりに遊びませんか?", 4, 864030},
    {"久しぶりに遊びませんか?", 5, 2592030},
};

// Year above month above day makes a later day compare greater, but subtracting two of these does
// not give a number of days.
int day_number(const DateTime& t) {
  CivilTime c = t.civil();
  return c.year * 10000 + c.month * 100 + c.day;
}


}  // namespace

std::span<const std::string_view> enum_names(date2::LOGIN_TYPE) {
  // Listed in the order of the enumerators' values, 0 to 3. The array is static, so the returned
  // span stays valid.
  static constexpr std::array<std::string_view, 4> names = {"FIRST_USER_LOGIN", "TODAY_LOGIN", "ALREADY_LOGIN",
                                                            "ERROR_LOGIN"};
  return names;
}

void date2::describe(TypeBuilder<date2>& t) {
  t.state("url", &date2::url)
      .field("playerScript", &date2::playerScript)
      .state("hajime", &date2::hajime)
      .state("net", &date2::net)
      .state("nowday", &date2::nowday)
      .state("pushday", &date2::pushday)
      .state("diff", &date2::diff)
      .state("jikan", &date2::jikan)
      .state("todayDate", &date2::todayDate)
      .state("lastDate", &date2::lastDate)
      .state("judge_type", &date2::judge_type);
}

std::string date2::check_scene(const BuiltScene&) const { return unset_scene_references(*this); }

void date2::start() {
  url = engine().config().get("date_url");
  playerScript->boclose2();
  engine().start_routine(*this, check());
}

void date2::on_resume() {
  // No second check starts while the first is still waiting for its reply.
  if (hajime) return;
  playerScript->boclose2();
  engine().start_routine(*this, check());
}

Routine date2::check() {
  auto request = engine().web().get(url);
  // The lambda holds a bare pointer; the routine's own `request` keeps the object alive across the
  // wait.
  co_await wait_until([r = request.get()] { return r->done(); });
  if (!request->error().empty()) {
    engine().log().write("daily check: the date request failed: " + request->error());
    co_return;
  }
  std::optional<DateTime> parsed = parse_date_time(request->body());
  if (!parsed) {
    engine().log().write("daily check: the date endpoint's reply is not a date and time: '" +
                         text_for_log(request->body()) + "'");
    co_return;
  }
  net = *parsed;
  day_step();
}

void date2::day_step() {
  nowday = net.plus_hours(kShiftHours);
  pushday = nowday.plus_days(1).date();
  // A reply of 18:30:00 shifts to 22:30:00, leaving 1 h 30 min to the boundary: jikan is 5400 and
  // the first reminder falls at 5430 seconds.
  diff = pushday - nowday;
  // Cleared first, so repeated checks replace the reminders instead of piling them up.
  LocalPushNotification::AllClear(engine());
  LocalPushNotification::RegisterChannel(engine(), kChannel, "kaku", "bonus");
  jikan = diff.hours() * 3600 + diff.minutes() * 60 + diff.seconds();
  schedule_reminders();
  todayDate = day_number(net.plus_hours(kShiftHours));

  SettingsStore& store = engine().store();
  lastDate = store.get_int(keys::kLastGetDate, 0);
  if (lastDate < todayDate) {
    judge_type = LOGIN_TYPE::TODAY_LOGIN;
    // A stored 0 means no earlier check: the day is recorded below, but no bonus is offered.
    if (lastDate != 0) {
      // Remembered until the player takes it, so a crash or a trip to the
      // background while the panel shows does not lose the day's bonus.
      store.set_int(keys::kBonusDue, todayDate);
      playerScript->boopen();
    } else {
      playerScript->boclose2();
    }
  } else if (lastDate == todayDate) {
    judge_type = LOGIN_TYPE::ALREADY_LOGIN;
    // Later on the same day the panel returns only while the bonus is still owed;
    // ikerude::boclose() clears the mark when it grants the coins.
    if (store.get_int(keys::kBonusDue, 0) == todayDate) playerScript->boopen();
    else playerScript->boclose2();
  } else {
    judge_type = LOGIN_TYPE::ERROR_LOGIN;
    playerScript->boclose2();
  }
  store.set_int(keys::kLastGetDate, todayDate);
  // On failure the day stays staged (reads see it), so the bonus is not
  // offered twice; the engine retries and tells the player.
  static_cast<void>(engine().save_store());
  hajime = false;
}

void date2::schedule_reminders() {
  for (const Reminder& r : kReminders)
    LocalPushNotification::AddSchedule(engine(), kTitle, r.text, r.badge, jikan + r.after_boundary, kChannel);
}

}  // namespace pm::lobby
