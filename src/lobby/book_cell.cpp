#include "lobby/book_cell.h"

#include <string>

#include "data/catalogue.h"
#include "engine/game_object.h"

namespace pm::lobby {

namespace {

// The catalogue's prize drawn with `picture`, or nullptr.
const data::Prize* prize_with_picture(const std::string& picture) {
  for (int slot = 1; slot <= data::catalogue_slots(); ++slot)
    if (const data::Prize* p = data::prize_for_slot(slot); p && p->picture == picture) return p;
  return nullptr;
}

}  // namespace

void BookCell::describe(TypeBuilder<BookCell>& t) {
  t.field("picture", &BookCell::picture)
      .field("count", &BookCell::count)
      .field("hatena", &BookCell::hatena)
      .field("name", &BookCell::name)
      .field("price", &BookCell::price)
      .field("sell", &BookCell::sell);
}

std::string BookCell::check_scene(const BuiltScene&) const {
  if (!picture || !count || !hatena || !name || !price) return "picture, count, hatena, name and price must be set";
  return "";
}

void BookCell::update(float) {
  const data::Prize* prize = prize_with_picture(picture->picture);
  const bool never_won = hatena->active_self();
  name->text = !prize ? "" : never_won ? "？？？" : std::string(prize->name);
  price->text = prize ? "売値 " + std::to_string(prize->sale_price) + "コイン" : "";
  // A press with nothing to sell still clicks and saves; it only looks idle.
  if (sell) sell->looks_disabled = count->text == "0";
}

}  // namespace pm::lobby
