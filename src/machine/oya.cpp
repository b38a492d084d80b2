/*
 * Runs a claw play as a chain of button presses, animation calls and tween callbacks that share a
 * few flags. The held-button flags make update step claw and cable; releasing back records p and
 * triggers the drop. douga2 hands the body to physics, the first contact sets itido, and ugoku
 * takes the body back, lifts it to p and goes on to modoru, which clears itido once the claw is
 * home. Before any play, start tags the capsules by random draws that skip those already ranked.
 */
#include "machine/oya.h"

#include <optional>

#include "data/catalogue.h"
#include "engine/scene_refs.h"
#include "engine/engine.h"
#include "engine/tween.h"

namespace pm::machine {

namespace {

// A capsule machine deals its ranks at the start (its row's `capsules`); the
// others carry the tags their scene gives the prize bodies.
const data::Stocking* stocking_for(const data::Machine* m) { return m && m->stocking ? &*m->stocking : nullptr; }

// Numbers start at 1 and match the index in array, so capsule 3 is "ball3" and index 0 stays
// unused.
std::string capsule_name(int i) { return "ball" + std::to_string(i); }

// A deal that draws this often without finding a blank capsule gives up
// rather than hold up the frame; with one blank left among 72 the chance of
// reaching it is below 1e-60.
constexpr int kMaxDrawsPerDeal = 10000;

}  // namespace

int& oya::atarikana(Engine& engine) { return engine.process_state().get<RigValue>().atarikana; }

void oya::describe(TypeBuilder<oya>& t) {
  t.field("uwa", &oya::uwa)
      .field("uwa2", &oya::uwa2)
      .field("sen", &oya::sen)
      .field("hako", &oya::hako)
      .field("lock1", &oya::lock1)
      .field("lock2", &oya::lock2)
      .field("idou", &oya::idou)
      .field("hira", &oya::hira)
      .field("toji", &oya::toji)
      .field("jyouge", &oya::jyouge)
      .state("array", &oya::array)
      .state("migie", &oya::migie)
      .state("okue", &oya::okue)
      .state("itido", &oya::itido)
      .state("yarase", &oya::yarase)
      .state("p", &oya::p)
      .state("suuji", &oya::suuji)
      .state("rb", &oya::rb)
      .global("atarikana", &oya::RigValue::atarikana)
      .op("migid", &oya::migid)
      .op("migiu", &oya::migiu)
      .op("okud", &oya::okud)
      .op("okuu", &oya::okuu)
      .op("migi", &oya::migi)
      .op("oku", &oya::oku)
      .op("orosu", &oya::orosu)
      .op("motiage", &oya::motiage)
      .op("tojiru1", &oya::tojiru1)
      .op("hiraku1", &oya::hiraku1)
      .op("idou1", &oya::idou1)
      .op("idou2", &oya::idou2)
      .op("douga2", &oya::douga2)
      .op("ugoku", &oya::ugoku)
      .op("modoru", &oya::modoru)
      .op("locked", &oya::locked)
      .op("locked2", &oya::locked2)
      .op("locked3", &oya::locked3)
      .op("locked4", &oya::locked4)
      .op("modosu", &oya::modosu);
}

// A capsule machine missing a capsule could never finish dealing, and a claw
// body without a rigid body could never fall or lift: refuse such a scene.
std::string oya::check_scene(const BuiltScene& scene) const {
  // Must come first: the next check already dereferences uwa.
  if (std::string e = unset_scene_references(*this); !e.empty()) return e;
  if (!uwa->get<RigidBody>()) return "the claw body '" + uwa->name() + "' (uwa) has no RigidBody";
  const data::Machine* machine = data::machine_for_scene(scene.name);
  const data::Stocking* plan = stocking_for(machine);
  if (!plan) return "";
  for (int i = 1; i <= plan->capsules; ++i) {
    const std::string name = capsule_name(i);
    const GameObject* capsule = scene.find(name);
    const char* problem = !capsule ? "missing" : !capsule->shown() ? "hidden" : nullptr;
    if (problem)
      return "capsule '" + name + "' is " + problem + ": stage " + std::to_string(machine->stage) +
             " deals ranks onto ball1 to " + capsule_name(plan->capsules);
  }
  return "";
}

void oya::start() {
  stock();
  rb.reset(uwa->get<RigidBody>());
  lock1->set_active(false);
  lock2->set_active(true);
}

void oya::stock() {
  const data::Stocking* plan = stocking_for(data::machine_for_scene(engine().active_scene()));
  if (!plan) return;
  for (int i = 1; i <= plan->capsules; ++i) {
    GameObject* capsule = engine().find(capsule_name(i));
    array[static_cast<std::size_t>(i)].reset(capsule);
    if (capsule)
      capsule->set_tag(std::string(data::kBlankTag));
    else
      engine().log().write("oya: capsule '" + capsule_name(i) + "' is not in the scene; it gets no rank");
  }
  // Runs before the deals, so capsule 1 is no longer blank and no draw can give it another rank.
  if (plan->first_is_s && array[1]) array[1]->set_tag("S");
  // A deal that falls short ends the stocking; capsules not reached keep the blank tag.
  for (const data::Stocking::Deal& d : plan->deals)
    if (!deal(d.rank.c_str(), d.count, plan->draw_last)) break;
}

// Draws numbers until one hits a blank capsule, so each blank within reach is as likely as the
// next. With 10 blanks left among 72, about one draw in seven hits.
bool oya::deal(const char* rank, int count, int last) {
  auto blank = [&](int i) {
    GameObject* capsule = array[static_cast<std::size_t>(i)].get();
    return capsule && capsule->tag() == data::kBlankTag;
  };
  // Counted once, then lowered with each tag given, so the test for an empty reach needs no new
  // scan.
  int free = 0;
  for (int i = 1; i <= last; ++i) free += blank(i) ? 1 : 0;
  for (int dealt = 0; dealt < count; ++dealt) {
    // With no blank capsule left in reach, drawing again would never end.
    if (free == 0) {
      engine().log().write(std::string("oya: no blank capsule left for rank ") + rank + "; " +
                           std::to_string(count - dealt) + " of it and the ranks after it not dealt");
      return false;
    }
    // Starts again for each capsule: the limit bounds the search for one capsule, not the whole
    // deal.
    int draws = 0;
    for (;;) {
      suuji = engine().random().range(1, last);
      if (blank(suuji)) break;
      if (++draws == kMaxDrawsPerDeal) {
        engine().log().write(std::string("oya: gave up dealing rank ") + rank + " after " +
                             std::to_string(kMaxDrawsPerDeal) + " draws");
        return false;
      }
    }
    array[static_cast<std::size_t>(suuji)]->set_tag(rank);
    --free;
  }
  return true;
}

void oya::update(float) {
  if (migie) migi();
  if (okue) oku();
}

// Each press draws the rig value anew. yarase rises when back is released, so the first play draws
// with 0 and the second with 1.
void oya::migid() {
  migie = true;
  idou->play();
  roll();
}

void oya::roll() {
  const data::Machine* machine = data::machine_for_scene(engine().active_scene());
  if (!machine) return;  // outside a machine the old value stays
  atarikana(engine()) = machine->rig.draw(engine().random(), yarase);
}

void oya::migiu() {
  idou->stop();
  migie = false;
}

void oya::okud() {
  idou->play();
  okue = true;
}

// p is taken here, while the claw still hangs at its drop point, because ugoku later lifts it back
// to exactly this position.
void oya::okuu() {
  idou->stop();
  okue = false;
  uwa2->set_trigger("go1");
  p = uwa->position();
  hako->set_active(true);
  ++yarase;
}

// The limit is tested before the step, so the claw may end one step past it.
void oya::migi() {
  if (uwa->position().x <= kTravelLimit) return;
  // Scaling by frame time keeps the speed at one unit per second at any frame rate. At x = -1.79 a
  // frame of 0.02 s still passes the test and ends at -1.81. The cable takes the same step, which
  // keeps it over the claw.
  const Vec3 step = Vec3{-kTravelSpeed, 0, 0} * engine().delta_time();
  uwa->translate(step);
  sen->translate(step);
}

void oya::oku() {
  if (uwa->position().z <= kTravelLimit) return;
  const Vec3 step = Vec3{0, 0, -kTravelSpeed} * engine().delta_time();
  uwa->translate(step);
  sen->translate(step);
}

void oya::orosu() { jyouge->play(); }
void oya::motiage() { jyouge->stop(); }
void oya::tojiru1() { toji->play(); }
void oya::hiraku1() { hira->play(); }
void oya::idou1() { idou->play(); }
void oya::idou2() { idou->stop(); }

// The raised drag slows the fall and damps swinging; ugoku undoes all three settings before the
// lift.
void oya::douga2() {
  rb->kinematic = false;
  rb->drag = 10;
  rb->angular_drag = 10;
}

// Reacts to the first touch of a drop. A "kabe" contact returns before itido is set, so brushing
// one does not use up that touch.
void oya::on_contact_begin(const Contact& contact) {
  if (itido || contact.other_tag == "kabe") return;
  uwa2->set_bool("go2", true);
  itido = true;
}

void oya::ugoku() {
  // The body must leave physics before the tweens start, or gravity and collisions would work
  // against them.
  rb->kinematic = true;
  rb->drag = 3;
  rb->angular_drag = 3;
  Tweens& tweens = engine().tweens();
  // Levelling takes half as long as the lift, so the claw hangs straight well before it reaches p.
  tweens.rotate(*uwa, {0, 0, 0}, 1.5f, Space::world);
  tweens.move(*uwa, p, 3, Space::world, {*this, [this] {
    jyouge->stop();
    idou->play();
    const int rig = atarikana(engine());
    modoru();
    if (rig >= 2) uwa2->set_bool("hazure", true);
  }});
}

// Claw and cable get the same five seconds and so arrive together. The travel sound started by
// ugoku plays on until idou2 or a button release stops it.
void oya::modoru() {
  hako->set_active(false);
  Tweens& tweens = engine().tweens();
  tweens.move(*sen, kCableHome, 5, Space::local);
  tweens.move(*uwa, kClawHome, 5, Space::local, {*this, [this] {
    uwa2->set_bool("go4", true);
    uwa2->set_bool("go9", true);
    // Cleared on arrival rather than earlier, so touches during the lift and the way home cannot
    // set "go2" again.
    itido = false;
  }});
}

// This and the next two methods choose which lock objects show: the first alone, both, or the
// second alone, which is also how start leaves them.
void oya::locked() {
  lock1->set_active(true);
  lock2->set_active(false);
}

void oya::locked2() {
  lock1->set_active(true);
  lock2->set_active(true);
}

void oya::locked3() {
  lock1->set_active(false);
  lock2->set_active(true);
}

void oya::locked4() { uwa2->set_bool("last", true); }

// The class otherwise sets these bools just to true, so they hold until this runs; "go1" is a
// trigger and needs its own reset.
void oya::modosu() {
  uwa2->reset_trigger("go1");
  for (const char* name : {"go2", "go4", "go9", "last", "deta", "okaeri", "hazure"}) uwa2->set_bool(name, false);
}

}  // namespace pm::machine
