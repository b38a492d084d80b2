/*
 * Connects a scene's ad buttons to the ad components on the object "AD" and keeps the overlays
 * above the rewarded buttons current. start() does all the lookups once; after that update() polls
 * the placements' flags, and presses go through the handlers to the scripts. A lookup that fails
 * leaves its reference null, which the later steps test for before use.
 */
#include "services/AD_GUI.h"

#include "engine/engine.h"
#include "engine/owned.h"
#include "ui/ui.h"

namespace pm::services {

void AD_GUI::describe(TypeBuilder<AD_GUI>& t) {
  t.state("ad", &AD_GUI::ad)
      .state("button", &AD_GUI::button)
      .state("button2", &AD_GUI::button2)
      .state("button3", &AD_GUI::button3)
      .state("jyunbi", &AD_GUI::jyunbi)
      .state("jyunbi2", &AD_GUI::jyunbi2)
      .state("timeleft", &AD_GUI::timeleft)
      .op("Rewardshow", &AD_GUI::Rewardshow)
      .op("Rewardshow2", &AD_GUI::Rewardshow2)
      .op("Intershow", &AD_GUI::Intershow)
      .op("a", &AD_GUI::a)
      .op("b", &AD_GUI::b);
}

bool AD_GUI::in_lobby() const { return engine().active_scene() == "saisyo"; }

// A missing object is an authoring fault: it is logged, and what it would
// have served stays unserved.
GameObject* AD_GUI::find_shown(const char* name) {
  GameObject* o = engine().find(name);
  if (!o) engine().log().write(std::string("AD_GUI: no shown object named '") + name + "'");
  return o;
}

// Beside whatever the scene itself binds to the control.
void AD_GUI::listen(GameObject* control, void (AD_GUI::*handler)()) {
  if (!control) return;
  auto* b = control->get<Button>();
  if (!b) {
    engine().log().write("AD_GUI: '" + control->name() + "' is not a button");
    return;
  }
  b->add_click_listener(owned(*this, "AD_GUI", [this, handler] { (this->*handler)(); }));
}

void AD_GUI::start() {
  ad = find_shown("AD");
  // Without the holder the script references stay null: the buttons are still wired, but pressing
  // them does nothing.
  if (ad) {
    reward_script = ad->get<REWARD>();
    reward_script2 = ad->get<REWARD2>();
    inter_script = ad->get<INTER>();
  }
  button = find_shown("reward_button");
  listen(button.get(), &AD_GUI::Rewardshow);
  button2 = find_shown("inter_button");
  listen(button2.get(), &AD_GUI::Intershow);
  jyunbi = find_shown("lock1");
  // Outside the lobby these names are not looked up, so their absence there is not logged as a
  // fault.
  if (in_lobby()) {
    button3 = find_shown("reward_button2");
    listen(button3.get(), &AD_GUI::Rewardshow2);
    jyunbi2 = find_shown("lock2");
  }
}

void AD_GUI::update(float dt) {
  timeleft -= dt;
  if (timeleft > 0) return;
  // With dt at 0.25, the fourth call after this one brings timeleft to 0 and refreshes again.
  timeleft = 1;  // set, not added: an overshoot is dropped
  // The flag is true while no ad is ready, so it sets the overlay's visibility without negation.
  if (jyunbi) jyunbi->set_active(REWARD::rewardnow(engine()));
  if (in_lobby() && jyunbi2) jyunbi2->set_active(REWARD2::rewardnow2(engine()));
}

void AD_GUI::Rewardshow() {
  if (reward_script) reward_script->RewardShow();
}

void AD_GUI::Rewardshow2() {
  if (reward_script2) reward_script2->RewardShow();
}

void AD_GUI::Intershow() {
  if (inter_script) inter_script->InterShow();
}

void AD_GUI::a() { engine().request_scene("a"); }

void AD_GUI::b() { engine().request_scene("b"); }

}  // namespace pm::services
