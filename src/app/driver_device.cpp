// The driver's commands and expressions for the device around the game: the
// network, web replies, notifications, the local ad network, the screen and
// its safe area, the account backend.
#include <algorithm>
#include <cmath>

#include "app/driver.h"
#include "audio/audio_mixer.h"
#include "backends/accounts.h"
#include "backends/ad_network.h"
#include "platform/device.h"
#include "engine/notifications.h"
#include "platform/scripted_web.h"
#include "engine/text_format.h"

namespace pm::app {

namespace {

// A placement's name in scripts and the setting that holds its ad unit.
const char* ad_unit_setting(const std::string& placement) {
  // The result is the name of a setting, not the ad unit itself. For an unknown placement it is
  // nullptr, which callers must check before they read the configuration.
  if (placement == "banner") return "ad_banner_unit";
  if (placement == "interstitial") return "ad_interstitial_unit";
  if (placement == "reward") return "ad_reward_unit";
  if (placement == "reward2") return "ad_reward2_unit";
  return nullptr;
}

const char* format_name(AdFormat f) {
  switch (f) {
    case AdFormat::banner: return "banner";
    case AdFormat::interstitial: return "interstitial";
    case AdFormat::rewarded: return "rewarded";
  }
  // Reached only for a value that is none of the enumerators above.
  return "?";
}

}  // namespace

bool Driver::execute_device(const std::vector<std::string>& t) {
  const std::string& cmd = t[0];
  auto want = [&](std::size_t lo, std::size_t hi) {
    if (t.size() - 1 < lo || t.size() - 1 > hi) script_error("wrong number of arguments for '" + cmd + "'");
  };
  // Accepts lengths up to 16384 and refuses infinities and values that are not numbers. The lower
  // bound is 1 for the screen's sides and 0 for the safe area, whose offsets may be zero.
  auto pixels = [&](const std::string& text, bool positive) {
    auto v = parse_float(text);
    if (!v || !std::isfinite(*v) || *v < (positive ? 1 : 0) || *v > 16384)
      script_error("'" + text + "' is not a number of pixels from " + (positive ? "1" : "0") + " to 16384");
    return *v;
  };

  if (cmd == "network") {
    want(1, 1);
    if (t[1] == "none") engine_.override_reachability(Reachability::not_reachable);
    else if (t[1] == "carrier") engine_.override_reachability(Reachability::carrier);
    else if (t[1] == "lan") engine_.override_reachability(Reachability::lan);
    else script_error("network takes none, carrier or lan");
  } else if (cmd == "web") {
    want(2, 2);
    // Replies can be set only when the engine's web object is a ScriptedWeb; with another kind the
    // cast gives null and the command is refused.
    auto* web = dynamic_cast<ScriptedWeb*>(&engine_.web());
    if (!web) script_error("web requests here go to the network, not to the script");
    if (t[1] == "reply") web->set_reply(t[2]);
    else if (t[1] == "error") web->set_error(t[2]);
    else script_error("web takes reply TEXT or error TEXT");
  } else if (cmd == "ad") {
    // These two forms have just two tokens, so they are handled before the check that asks for at
    // least four.
    if (t.size() == 2 && (t[1] == "finish" || t[1] == "close")) {
      bool done = t[1] == "finish" ? engine_.ads().finish_shown() : engine_.ads().press_close();
      if (!done) script_error(t[1] == "finish" ? "no ad is shown" : "no ad offers its close control");
      return true;
    }
    if (t.size() < 4 || (t[1] != "load" && t[1] != "show"))
      script_error("ad takes: load PLACEMENT fill|fail ... | show PLACEMENT ok|fail ... | finish | close");
    const char* setting = ad_unit_setting(t[2]);
    if (!setting) script_error("unknown placement '" + t[2] + "' (banner, interstitial, reward, reward2)");
    const std::string& unit = engine_.config().get(setting);
    const bool load = t[1] == "load";
    // Each further word queues one outcome, in order: "ad load reward fill fail" queues a success
    // and then a failure for that unit. Words before a bad one are already queued when the error
    // is thrown.
    for (std::size_t i = 3; i < t.size(); ++i) {
      const std::string& good = load ? "fill" : "ok";
      if (t[i] != good && t[i] != "fail") script_error("'" + t[i] + "' is not " + good + " or fail");
      if (load) engine_.ads().queue_load(unit, t[i] == good);
      else engine_.ads().queue_show(unit, t[i] == good);
    }
  } else if (cmd == "screen") {
    want(2, 2);
    // The new size must be set before fit_canvas, which fits the canvas to the screen.
    engine_.set_screen_size({pixels(t[1], true), pixels(t[2], true)});
    fit_canvas();
  } else if (cmd == "safe-area") {
    want(4, 4);
    const ScreenRect area{pixels(t[1], false), pixels(t[2], false), pixels(t[3], false), pixels(t[4], false)};
    const Vec2 screen = engine_.screen_size();
    // Touching the edge is allowed. On a screen 1920 high, y 100 with height 1820 fits, while
    // height 1900 reaches 2000 and is refused.
    if (area.x + area.width > screen.x || area.y + area.height > screen.y)
      script_error("the safe area must lie within the screen (" + format_number(screen.x) + " x " +
                   format_number(screen.y) + ")");
    engine_.set_safe_area(area);
    fit_canvas();
  } else {
    // Tells execute that the command is not one of these. A known command with wrong arguments
    // throws instead of coming here.
    return false;
  }
  return true;
}

std::optional<std::string> Driver::evaluate_device(const std::vector<std::string>& e) {
  const std::string& kind = e[0];
  auto want = [&](std::size_t n) {
    if (e.size() - 1 != n) script_error("wrong number of arguments for expression '" + kind + "'");
  };
  if (kind == "scheduled") {  // how many notifications are scheduled and not yet shown
    want(0);
    // Notifications already shown stay in the list with their flag set, so they have to be
    // filtered out.
    return std::to_string(std::count_if(engine_.notifications().all().begin(), engine_.notifications().all().end(),
                                        [](const Notification& n) { return !n.shown; }));
  }
  if (kind == "notification") {  // the Kth notification (1 = first scheduled)
    want(1);
    auto k = parse_int(e[1]);
    const auto& all = engine_.notifications().all();
    // This check comes before the casts below, so neither the size comparison nor k - 1 can wrap
    // around.
    if (!k || *k < 1) script_error("notification takes a number from 1");
    // A number past the end is an answer and not an error, so a script can check that no further
    // notification was scheduled.
    if (static_cast<std::size_t>(*k) > all.size()) return "<none>";
    const Notification& n = all[static_cast<std::size_t>(*k - 1)];
    // The fields are joined with '|'. The time is the delay from scheduling to firing, not a clock
    // time, and "|shown" is added only after the notification was shown.
    return n.channel + "|" + n.title + "|" + n.text + "|" + std::to_string(n.number) + "|" + n.small_icon + "|" +
           n.large_icon + "|" + std::to_string((n.fire_at - n.scheduled_at).micros / TimeSpan::kSecond) +
           (n.shown ? "|shown" : "");
  }
  if (kind == "channel") {  // a registered notification channel by id
    want(1);
    for (const NotificationChannel& c : engine_.notifications().channels())
      if (c.id == e[1]) return c.id + "|" + c.name + "|" + c.description + "|" + std::to_string(c.importance);
    return "<none>";
  }
  if (kind == "opened") {  // the last link handed to the opener
    want(0);
    // back() on an empty list is undefined, so the empty case is answered first.
    return engine_.opened_links().empty() ? "<none>" : engine_.opened_links().back();
  }
  if (kind == "requests") {  // web requests made so far in this run
    want(0);
    auto* web = dynamic_cast<ScriptedWeb*>(&engine_.web());
    // Unlike the web command, this expression does not fail when the web object is not scripted;
    // it answers with a fixed text.
    return web ? std::to_string(web->requests_made()) : "<network>";
  }
  if (kind == "ad") {
    // The form with a placement has three tokens and must be taken before the check for exactly
    // two.
    if (e.size() == 3 && e[1] == "requests") {  // loads asked for a placement's unit since the launch
      const char* setting = ad_unit_setting(e[2]);
      if (!setting) script_error("unknown placement '" + e[2] + "' (banner, interstitial, reward, reward2)");
      return std::to_string(engine_.ads().requests(engine_.config().get(setting)));
    }
    if (e.size() != 2) script_error("ad takes: shown | closable | banner | volume | requests PLACEMENT");
    // One copy of the ad screen serves both questions below, so the test for a shown ad and the
    // read of its details see the same state.
    const AdScreen screen = engine_.ads().screen();
    if (e[1] == "shown") return screen.shown ? format_name(screen.shown->format) : "none";
    // The answer is "false" both when no ad is shown and when the shown ad does not offer its
    // close control yet.
    if (e[1] == "closable") return screen.shown && screen.shown->close_offered ? "true" : "false";
    if (e[1] == "banner") return engine_.ads().banner_state();
    if (e[1] == "volume") return format_number(engine_.ads().ad_volume());
    script_error("unknown ad expression '" + e[1] + "'");
  }
  if (kind == "volume") {  // the app's master audio volume
    want(0);
    return format_number(engine_.audio().master_volume());
  }
  if (kind == "user") {  // the user logged in on this device
    want(0);
    auto user = engine_.accounts().current_user();
    return user ? user_name(*user) : "<none>";
  }
  // No value means the kind is not a device expression, and evaluate goes on to the layout
  // expressions.
  return std::nullopt;
}

}  // namespace pm::app
