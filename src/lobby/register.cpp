/*
 * Adds the lobby's component classes to the registry it is given; a new lobby component needs both
 * its include and its own add line here.
 */
#include "lobby/register.h"

#include "lobby/book_cell.h"
#include "lobby/card_prize.h"
#include "lobby/coin_gain.h"
#include "lobby/col.h"
#include "lobby/colhatena.h"
#include "lobby/date2.h"
#include "lobby/ikerude.h"
#include "lobby/net.h"

namespace pm::lobby {

void register_types(Registry& registry) {
  registry.add<ikerude>();
  registry.add<col>();
  registry.add<colhatena>();
  registry.add<date2>();
  registry.add<net>();
  registry.add<BookCell>();
  registry.add<CardPrize>();
  registry.add<CoinGain>();
}

}  // namespace pm::lobby
