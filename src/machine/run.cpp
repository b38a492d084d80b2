/*
 * Both operations request the lobby scene; they differ only in the rig value, which home zeroes
 * through atarikana.
 */
#include "machine/run.h"

#include "machine/oya.h"
#include "engine/engine.h"

namespace pm::machine {

void run::describe(TypeBuilder<run>& t) { t.op("home", &run::home).op("change", &run::change); }

void run::home() {
  engine().request_scene(kLobby);
  oya::atarikana(engine()) = 0;
}

void run::change() { engine().request_scene(kLobby); }

}  // namespace pm::machine
