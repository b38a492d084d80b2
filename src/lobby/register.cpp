#include "lobby/register.h"

#include "lobby/ikerude.h"

namespace pm::lobby {

void register_types(Registry& registry) { registry.add<ikerude>(); }

}  // namespace pm::lobby
