// What the board routes share: a number as the database takes it, and a
// player's row on a board with its rank.
#pragma once

#include <string>

#include "server/database.h"

namespace pm::server {

std::string number_text(double v);
// Columns: score, rank (ties to whoever reached the score first); no row when
// the player has none on the board.
Rows board_place(Connection& c, const std::string& board, const std::string& account);

}  // namespace pm::server
