/*
 * Gives the registry the machine's component types, one template call each. No call takes an
 * argument, so what the registry learns here comes from the type alone.
 */
#include "machine/register.h"

#include "machine/EmptyGrabBeat.h"
#include "machine/Line.h"
#include "machine/SABUN.h"
#include "machine/aaaa.h"
#include "machine/claw_arms.h"
#include "machine/del.h"
#include "machine/gui.h"
#include "machine/imi.h"
#include "machine/machine_framing.h"
#include "machine/no.h"
#include "machine/oya.h"
#include "machine/oya2.h"
#include "machine/play_again.h"
#include "machine/watch_again.h"
#include "machine/run.h"
#include "machine/WinFlourish.h"
#include "machine/un.h"
#include "machine/wide_layout.h"
#include "engine/registry.h"

namespace pm::machine {

// A new component needs its header included above as well as a line here, since the template works
// on the class itself.
void register_types(Registry& registry) {
  registry.add<del>();
  registry.add<imi>();
  registry.add<gui>();
  registry.add<oya>();
  registry.add<oya2>();
  registry.add<aaaa>();
  registry.add<no>();
  registry.add<un>();
  registry.add<SABUN>();
  registry.add<MachineFraming>();
  registry.add<Line>();
  registry.add<run>();
  registry.add<WinFlourish>();
  registry.add<EmptyGrabBeat>();
  registry.add<ClawArms>();
  registry.add<PlayAgain>();
  registry.add<WatchAgain>();
  registry.add<WideLayout>();
}

}  // namespace pm::machine
