#include "lobby/ikerude.h"

#include "data/coins.h"
#include "data/keys.h"
#include "platform/engine.h"

namespace pm::lobby {

namespace keys = data::keys;

void ikerude::describe(TypeBuilder<ikerude>& t) {
  t.global("money", &ikerude::money, 0.0f)
      .global("kou", &ikerude::kou, false)
      .field("kane", &ikerude::kane)
      .state("timeleft", &ikerude::timeleft)
      .op("save", &ikerude::save);
}

void ikerude::start() {
  SettingsStore& store = engine().store();
  std::optional<float> stored = data::read_coin_text(store.get_text(keys::kMoney, ""), &engine().log());
  if (!stored) {
    money = 20;  // a first run; the first periodic save stores it
    return;
  }
  money = *stored;
  store.set_int(keys::kKougo, 2);
  engine().save_store();
}

void ikerude::update(float dt) {
  if (kane) kane->text = data::coin_readout(money);
  timeleft -= dt;
  if (timeleft <= 0) {
    timeleft = 1;
    save();
  }
}

void ikerude::save() {
  data::store_coins(engine(), money);
}

}  // namespace pm::lobby
