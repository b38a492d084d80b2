#pragma once

namespace pm {
class Registry;
}

namespace pm::machine {
// Registers the crane machine components.
void register_types(Registry& registry);
}  // namespace pm::machine
