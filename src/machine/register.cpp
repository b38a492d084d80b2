#include "machine/register.h"

#include "platform/registry.h"

namespace pm::machine {

void register_types(Registry& registry) {
  (void)registry;
}

}  // namespace pm::machine
