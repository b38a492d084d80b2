// Joins a scene's ad buttons to the live ad placements. In every scene that
// offers ads it serves a rewarded button (3 coins) and an interstitial button;
// in the lobby also a second rewarded button (5 coins). Over each rewarded
// button lies a getting-ready overlay, shown while that placement has no ad
// ready, refreshed about once a second from the placements' ready flags.
//
// Everything is found by name when the scene starts, among the shown objects
// (the surviving ad holder "AD" included), so each must be shown by then.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "services/inter.h"
#include "services/reward.h"

namespace pm::services {

class AD_GUI : public Component {
 public:
  static constexpr const char* kTypeName = "AD_GUI";
  static void describe(TypeBuilder<AD_GUI>& t);

  void start() override;
  void update(float dt) override;

  void Rewardshow();
  void Rewardshow2();
  void Intershow();
  void a();  // loads the scene "a"
  void b();  // loads the scene "b"

  Ref<GameObject> ad;
  Ref<GameObject> button;   // "reward_button"
  Ref<GameObject> button2;  // "inter_button"
  Ref<GameObject> button3;  // "reward_button2", lobby only
  Ref<GameObject> jyunbi;   // "lock1"
  Ref<GameObject> jyunbi2;  // "lock2", lobby only
  Ref<REWARD> reward_script;
  Ref<REWARD2> reward_script2;
  Ref<INTER> inter_script;
  float timeleft = 0;  // seconds to the next refresh; the first comes on the first frame

 private:
  GameObject* find_shown(const char* name);
  void listen(GameObject* control, void (AD_GUI::*handler)());
  bool in_lobby() const;
};

}  // namespace pm::services
