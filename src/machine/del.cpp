#include "machine/del.h"

#include "data/catalogue.h"
#include "engine/scene_refs.h"
#include "machine/tally_entry.h"
#include "engine/engine.h"

namespace pm::machine {

void del::describe(TypeBuilder<del>& t) {
  t.field("get", &del::get)
      .field("title", &del::title)
      .field("image", &del::image)
      .field("ohatu", &del::ohatu)
      .field("hazure", &del::hazure)
      .field("atari1", &del::atari1)
      .field("hazure1", &del::hazure1)
      .field("playerScript", &del::playerScript)
      .state("suuji", &del::suuji)
      .op("toji", &del::toji);
}

std::string del::check_scene(const BuiltScene&) const { return unset_scene_references(*this); }

void del::start() { toji(); }

void del::toji() {
  get->set_active(false);
  hazure->set_active(false);
}

void del::on_contact_begin(const Contact& contact) {
  // A body already judged this frame waits for its removal at the end of the
  // frame; touching the chute again must not count it twice.
  if (!contact.other || contact.other->removal_requested()) return;
  const std::string& tag = contact.other_tag;
  const bool blank = tag == data::kBlankTag;
  if (blank)
    hazure1->play();
  else
    atari1->play();
  toji();

  const data::Machine* m = data::machine_for_scene(engine().active_scene());
  if (m && m->variants) {
    // Drawn for every body, whatever its tag, so the draws line up with the bodies.
    suuji = engine().random().range(1, data::kPrizesPerStage);
    if (const data::Prize* p = data::prize_for_tag(m->stage, tag, suuji)) win(*p);
  } else if (m) {
    if (const data::Prize* p = data::prize_for_tag(m->stage, tag, 0)) win(*p);
    if (blank) hazure->set_active(true);
  }

  playerScript->ha();
  engine().remove(*contact.other);
}

void del::win(const data::Prize& prize) {
  get->set_active(true);
  image->picture = std::string(prize.picture);
  title->text = std::string(prize.name);
  std::int32_t& entry = playerScript->gomi[static_cast<std::size_t>(prize.slot)];
  if (entry < -1)
    engine().log().write("chute: tally slot " + std::to_string(prize.slot) + " held " + std::to_string(entry) +
                         "; counted as never won");
  ohatu->set_active(never_won(entry));
  entry = after_win(entry);
}

}  // namespace pm::machine
