// The daily check. When the lobby starts, and when the app returns from the
// background after a completed check, it asks the date endpoint for the date,
// schedules the five reminders afresh, and compares the day (the endpoint's
// clock shifted by 4 hours, so days turn at 20:00) with the day of the last
// check: a new day shows the bonus panel, whose close control grants the coins.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "lobby/ikerude.h"
#include "engine/component.h"
#include "engine/date_time.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "engine/routine.h"

namespace pm::lobby {

class date2 : public Component {
 public:
  static constexpr const char* kTypeName = "date2";
  static void describe(TypeBuilder<date2>& t);

  enum class LOGIN_TYPE { FIRST_USER_LOGIN = 0, TODAY_LOGIN = 1, ALREADY_LOGIN = 2, ERROR_LOGIN = 3 };

  std::string check_scene(const BuiltScene& scene) const override;
  void start() override;
  void on_resume() override;

  std::string url;  // the date endpoint, from the settings
  Ref<ikerude> playerScript;
  bool hajime = true;  // no check has completed yet in this lobby visit
  DateTime net;        // the endpoint's date and time
  DateTime nowday;     // net + 4 hours
  DateTime pushday;    // the next day boundary
  TimeSpan diff;
  int jikan = 0;       // seconds to the next day boundary
  int todayDate = 0;   // yyyymmdd of the shifted day
  int lastDate = 0;    // yyyymmdd of the previous check, 0 for never
  LOGIN_TYPE judge_type = LOGIN_TYPE::FIRST_USER_LOGIN;

 private:
  Routine check();
  void day_step();
  void schedule_reminders();
};

std::span<const std::string_view> enum_names(date2::LOGIN_TYPE);

}  // namespace pm::lobby
