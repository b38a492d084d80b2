#pragma once

namespace pm {

class Registry;

// Registers the engine's own component types: UI elements, meshes, sound
// sources, bodies, the animator and the dialogs of the device services.
void register_engine_types(Registry& registry);

}  // namespace pm
