/*
 * Drives the machine scene's coin readout, prize display, panels and button sounds. Each update
 * rereads the balance and the prize tally, so the operations that change coins never touch the
 * readout themselves. A play begins in kesi, which either takes the price and hides `first` or
 * opens `shop`; modo brings `first` back.
 */
#include "machine/gui.h"

#include "data/catalogue.h"
#include "data/coins.h"
#include "data/keys.h"
#include "engine/scene_refs.h"
#include "machine/tally_entry.h"
#include "engine/engine.h"

namespace pm::machine {


void gui::describe(TypeBuilder<gui>& t) {
  t.field("kane", &gui::kane)
      .field("title", &gui::title)
      .field("image", &gui::image)
      .field("soubadesu", &gui::soubadesu)
      .field("namae", &gui::namae)
      .field("first", &gui::first)
      .field("shop", &gui::shop)
      .field("keihin", &gui::keihin)
      .field("honto", &gui::honto)
      .field("bota", &gui::bota)
      .field("piko", &gui::piko)
      .field("bot", &gui::bot)
      .field("pure1", &gui::pure1)
      .field("pure2", &gui::pure2)
      .field("playerScript", &gui::playerScript)
      .op("kesi", &gui::kesi)
      .op("save", &gui::save)
      .op("modo", &gui::modo)
      .op("tuika", &gui::tuika)
      .op("tuikatoji", &gui::tuikatoji)
      .op("kakintoji", &gui::kakintoji)
      .op("kei", &gui::kei)
      .op("keitoji", &gui::keitoji)
      .op("maji", &gui::maji)
      .op("yameta", &gui::yameta)
      .op("poti", &gui::poti)
      .op("suberu", &gui::suberu)
      .op("suberu2", &gui::suberu2)
      .op("suberu3", &gui::suberu3)
      .op("makemoney", &gui::makemoney);
}

std::string gui::check_scene(const BuiltScene&) const { return unset_scene_references(*this); }

void gui::start() {
  first->set_active(true);
  shop->set_active(false);
  keihin->set_active(false);
  honto->set_active(false);
}

void gui::update(float) {
  kane->text = data::coin_readout(data::Coins::balance(engine()));
  show_prize_on_display();
}

// Goes from the scene to its machine, then from the stage and the current rank to a prize. With no
// machine for the scene, the display is left as it is.
void gui::show_prize_on_display() {
  const data::Machine* m = data::machine_for_scene(engine().active_scene());
  if (!m) return;
  const int shown = playerScript->ransuu;
  const data::Prize* p = data::prize_at(m->stage, shown);
  if (!p) return;  // a rank outside 1..6: keep what is shown
  title->text = std::string(p->name);
  image->picture = std::string(p->picture);
  soubadesu->text = std::string(p->market_text);
  // The tally is indexed by the prize's slot, not by its rank on this machine.
  const std::int32_t entry = playerScript->gomi[static_cast<std::size_t>(p->slot)];
  if (never_won(entry)) {
    namae->text = "(未所有)";
    // Replaces the real picture set above, so an unwon prize shows its name and market text but
    // not its looks. A won one with entry 3 reads "(所有済み ×3)".
    image->picture = kUnknownPicture;
  } else {
    namae->text = "(所有済み ×" + std::to_string(entry) + ")";
  }
}

void gui::kesi() {
  const data::Machine* m = data::machine_for_scene(engine().active_scene());
  // The price is the machine's own, or 1 coin in a scene without a machine. The result of spend
  // decides the branch, so `first` stays up when the coins could not be taken.
  if (data::Coins::spend(engine(), m ? m->coins_per_play : 1)) {
    bota->play_one_shot(piko);
    first->set_active(false);
  } else {
    bota->play_one_shot(bot);
    shop->set_active(true);
  }
}

void gui::save() { static_cast<void>(data::Coins::store(engine())); }

void gui::modo() { first->set_active(true); }

void gui::tuika() {
  bota->play_one_shot(bot);
  // Opens `shop` only when neither it nor `keihin` is already active; the click sounds in either
  // case.
  if (!shop->active_self() && !keihin->active_self()) shop->set_active(true);
}

void gui::tuikatoji() { shop->set_active(false); }
void gui::kakintoji() { shop->set_active(false); }

void gui::kei() {
  bota->play_one_shot(bot);
  keihin->set_active(true);
}

void gui::keitoji() { keihin->set_active(false); }

void gui::maji() {
  honto->set_active(true);
  bota->play_one_shot(bot);
}

void gui::yameta() {
  honto->set_active(false);
  bota->play_one_shot(bot);
}

// From here to suberu3 the operations only play a clip and change no panel or coins; poti and
// suberu share the same one.
void gui::poti() { bota->play_one_shot(bot); }
void gui::suberu() { bota->play_one_shot(bot); }
void gui::suberu2() { bota->play_one_shot(pure1); }
void gui::suberu3() { bota->play_one_shot(pure2); }

void gui::makemoney() {
  data::Coins::add(engine(), 3);
}

}  // namespace pm::machine
