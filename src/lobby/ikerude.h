// The lobby controller. It owns the process-wide coin balance: it reads it from
// "MONEY" when the lobby starts (20 on a first run), shows it every frame, and
// stores it once a second and after each of its own changes.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "platform/ui.h"

namespace pm::lobby {

class ikerude : public Component {
 public:
  static constexpr const char* kTypeName = "ikerude";
  static void describe(TypeBuilder<ikerude>& t);

  // The coin balance, for the whole run of the app; 0 until the lobby first starts.
  static inline float money = 0;
  // The notice panel was closed during this run.
  static inline bool kou = false;

  void start() override;
  void update(float dt) override;
  // Writes the balance under "MONEY", then saves the store.
  void save();

  Ref<Text> kane;       // the coin readout
  float timeleft = 0;   // seconds until the next periodic save
};

}  // namespace pm::lobby
