#include "data/dosimo.h"

#include "data/keys.h"
#include "engine/engine.h"
#include "storage/settings_store.h"

namespace pm::data {

void dosimo::describe(TypeBuilder<dosimo>& t) {
  describe_tally(t);
  t.state("stage", &dosimo::stage)
      .state("matumoto", &dosimo::matumoto)
      .state("syoki", &dosimo::syoki)
      .state("hair", &dosimo::hair)
      .op("save2", &dosimo::save2)
      .op("save3", &dosimo::save3);
}

void dosimo::awake() {
  SettingsStore& store = engine().store();
  matumoto = 1;
  stage = 1;
  hozon = store.get_text(keys::kTally, keys::kTallyAbsent);
  if (hozon == keys::kTallyAbsent) {
    hozon = never_won_text(kTallySize);
  } else if (store.get_text(keys::kMigrated, keys::kMigratedAbsent) == keys::kMigratedAbsent) {
    hozon += never_won_text(kTallySize - kLegacyTallySize);
    engine().log().write("tally: legacy tally extended by " + std::to_string(kTallySize - kLegacyTallySize) +
                         " fields");
  }
  // The marker and the tally go into the same save, so a crash cannot leave
  // the marker without the extended tally.
  store.set_text(keys::kMigrated, "");
  save();
  parse_hozon();

  syoki = store.get_text(keys::kYaa, "");
  if (syoki.empty()) {
    for (int i = 0; i < 20; ++i) syoki += "0,";
    save3();
  }
  hair = split_fields(syoki);
  engine().log().write("YAA: " + syoki);
}

void dosimo::save2() {
  rebuild_hozon();
  save();
}

void dosimo::save3() {
  engine().store().set_text(keys::kYaa, syoki);
  static_cast<void>(engine().save_store());  // retried by the engine on failure
}

}  // namespace pm::data
