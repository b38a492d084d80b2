/*
 * Gives the caller's registry the three component types that hold a tally.
 */
#include "data/register.h"

#include "data/dosimo.h"
#include "data/ransu.h"
#include "data/saisyora.h"

namespace pm::data {

void register_types(Registry& registry) {
  registry.add<dosimo>();
  registry.add<ransu>();
  registry.add<saisyora>();
}

}  // namespace pm::data
