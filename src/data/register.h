#pragma once

namespace pm {
class Registry;
}

namespace pm::data {
// Registers the game-data components (the tally holders).
void register_types(Registry& registry);
}  // namespace pm::data
