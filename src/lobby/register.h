#pragma once

namespace pm {
class Registry;
}

namespace pm::lobby {
// Registers the lobby's components.
void register_types(Registry& registry);
}  // namespace pm::lobby
