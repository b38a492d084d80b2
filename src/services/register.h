// Registers the services' component types.
#pragma once

#include "engine/registry.h"

namespace pm::services {

void register_types(Registry& registry);

}  // namespace pm::services
