/*
 * Runs the collection book: it pages a strip of three slots and sells prizes out of the shared
 * tally. A turn starts a tween and changes matumoto at once; when the tween ends, turn_done() puts
 * the strip back and refills the slots for the new page. A sale lowers playerScript->gomi, pays,
 * refreshes the display copy and saves. Counts are drawn from that copy, nomi, so kana() has to
 * run before they are filled.
 */
#include "lobby/col.h"

#include <utility>

#include "data/catalogue.h"
#include "data/coins.h"
#include "lobby/ikerude.h"
#include "engine/engine.h"
#include "engine/scene_refs.h"
#include "engine/tween.h"

namespace pm::lobby {

namespace {

int pages() { return data::stage_count(); }
constexpr float kStripHeight = 6.2f;  // the slide keeps the strip at this local height

// Pages count from 1 and wrap at both ends: with five pages, 5 is followed by 1, and 1 is preceded
// by 5.
int next_page(int p) { return p >= pages() ? 1 : p + 1; }
int prev_page(int p) { return p <= 1 ? pages() : p - 1; }
std::string page_text(int p) { return std::to_string(p) + "/" + std::to_string(pages()); }

using ImageField = Ref<Image> col::*;
using TextField = Ref<Text> col::*;

// Scene names paired with member pointers, so describe() can register the references in a loop. A
// name here is what a scene uses to set the field, so renaming one breaks scenes that use it.
constexpr std::pair<const char*, TextField> kTextFields[] = {
    {"page", &col::page},       {"tugipage", &col::tugipage}, {"maepage", &col::maepage},
    {"stage", &col::stage},     {"tugistage", &col::tugistage}, {"maestage", &col::maestage},
    {"ko1", &col::ko1},         {"ko2", &col::ko2},           {"ko3", &col::ko3},
    {"ko4", &col::ko4},         {"ko5", &col::ko5},           {"ko6", &col::ko6},
    {"ko1tugi", &col::ko1tugi}, {"ko2tugi", &col::ko2tugi},   {"ko3tugi", &col::ko3tugi},
    {"ko4tugi", &col::ko4tugi}, {"ko5tugi", &col::ko5tugi},   {"ko6tugi", &col::ko6tugi},
    {"ko1mae", &col::ko1mae},   {"ko2mae", &col::ko2mae},     {"ko3mae", &col::ko3mae},
    {"ko4mae", &col::ko4mae},   {"ko5mae", &col::ko5mae},     {"ko6mae", &col::ko6mae},
};
constexpr std::pair<const char*, ImageField> kImageFields[] = {
    {"image", &col::image},         {"image2", &col::image2},         {"image3", &col::image3},
    {"image4", &col::image4},       {"image5", &col::image5},         {"image6", &col::image6},
    {"imagetugi", &col::imagetugi}, {"image2tugi", &col::image2tugi}, {"image3tugi", &col::image3tugi},
    {"image4tugi", &col::image4tugi}, {"image5tugi", &col::image5tugi}, {"image6tugi", &col::image6tugi},
    {"imagemae", &col::imagemae},   {"image2mae", &col::image2mae},   {"image3mae", &col::image3mae},
    {"image4mae", &col::image4mae}, {"image5mae", &col::image5mae},   {"image6mae", &col::image6mae},
};

}  // namespace

// One page slot of the strip, and which page it shows for a current page.
struct col::Slot {
  Ref<Text>* number;
  Ref<Text>* title;
  std::array<Ref<Image>*, 6> pictures;
  std::array<Ref<Text>*, 6> counts;
  int (*page_for)(int current);
};

// The slots hold pointers to this object's own references, so use them only while it lives.
// Position k of a page sits at index k - 1 of pictures and counts, which makes the order within
// each list matter.
std::array<col::Slot, 3> col::slots() {
  return {{{&page, &stage, {&image, &image2, &image3, &image4, &image5, &image6}, {&ko1, &ko2, &ko3, &ko4, &ko5, &ko6},
            [](int p) { return p; }},
           {&tugipage, &tugistage, {&imagetugi, &image2tugi, &image3tugi, &image4tugi, &image5tugi, &image6tugi},
            {&ko1tugi, &ko2tugi, &ko3tugi, &ko4tugi, &ko5tugi, &ko6tugi}, next_page},
           {&maepage, &maestage, {&imagemae, &image2mae, &image3mae, &image4mae, &image5mae, &image6mae},
            {&ko1mae, &ko2mae, &ko3mae, &ko4mae, &ko5mae, &ko6mae}, prev_page}}};
}

void col::describe(TypeBuilder<col>& t) {
  t.field("ugoku", &col::ugoku)
      .field("suuji", &col::suuji)
      .field("jikan", &col::jikan)
      .state("pos", &col::pos)
      .state("nomi", &col::nomi)
      .field("playerScript", &col::playerScript)
      .field("playerScript2", &col::playerScript2)
      .field("bota", &col::bota)
      .field("bot", &col::bot)
      .field("piko", &col::piko);
  for (auto [name, member] : kTextFields) t.field(name, member);
  for (auto [name, member] : kImageFields) t.field(name, member);
  t.op("next", &col::next)
      .op("mae", &col::mae)
      .op("kae", &col::kae)
      .op("kae2", &col::kae2)
      .op("kae3", &col::kae3)
      .op("kae4", &col::kae4)
      .op("kae5", &col::kae5)
      .op("kae6", &col::kae6)
      .op("matu1", &col::matu1)
      .op("matu2", &col::matu2)
      .op("matu3", &col::matu3)
      .op("matu4", &col::matu4)
      .op("matu5", &col::matu5)
      .op("matu6", &col::matu6)
      .op("idou1", &col::idou1);
}

std::string col::check_scene(const BuiltScene&) const { return unset_scene_references(*this); }

void col::start() {
  // Page 1, with page 2 beside it and page 5 before it.
  fill_numbers_and_pictures(1);
  kana();
  // The resting place is taken before any turn can move the strip, because turn_done() returns it
  // here.
  pos = ugoku->position();
  playerScript->matumoto = 1;
  fill_titles_and_counts(1);
}

void col::kana() {
  // Stops at the shorter of the two lists, so a tally of another length is never read or written
  // past its end.
  for (std::size_t i = 0; i < nomi.size() && i < playerScript->gomi.size(); ++i)
    nomi[i] = playerScript->gomi[i] == -1 ? 0 : playerScript->gomi[i];
}

// What stays the same for a page: its number and its six pictures.
void col::fill_numbers_and_pictures(int current) {
  for (const Slot& s : slots()) {
    const int p = s.page_for(current);
    (*s.number)->text = page_text(p);
    // Catalogue slots run on from page to page, counted from 1: with six prizes a page, position 2
    // of page 3 is (3 - 1) * 6 + 2 = 14.
    for (int k = 1; k <= data::kPrizesPerStage; ++k)
      (*s.pictures[static_cast<std::size_t>(k - 1)])->picture =
          std::string(data::prize_for_slot((p - 1) * data::kPrizesPerStage + k)->picture);
  }
}

// What a sale changes: the titles and the counts, from the display copy.
void col::fill_titles_and_counts(int current) {
  for (const Slot& s : slots()) {
    const int p = s.page_for(current);
    (*s.title)->text = std::string(data::machine(p)->book_title);
    for (int k = 1; k <= data::kPrizesPerStage; ++k)
      (*s.counts[static_cast<std::size_t>(k - 1)])->text =
          std::to_string(nomi[static_cast<std::size_t>((p - 1) * data::kPrizesPerStage + k)]);
  }
}

void col::kans2() { fill_titles_and_counts(playerScript->matumoto); }

void col::turn(float x, bool forward) {
  click();
  kana();
  // The slots keep their old contents while the strip moves; the refill waits for turn_done(),
  // which reads matumoto after the line below has changed it.
  engine().tweens().move(*ugoku, {x, kStripHeight, 0}, jikan, Space::local, {*this, [this] { turn_done(); }});
  int& p = playerScript->matumoto;
  p = forward ? (p >= pages() ? 1 : p + 1) : (p == 1 ? pages() : p - 1);
}

// Everything happens in one call: the strip jumps back as the centre slot takes the page that just
// slid in. ko() also reads matumoto, so the placeholders match the new pictures.
void col::turn_done() {
  playerScript2->ko();
  ugoku->set_position(pos);
  fill_numbers_and_pictures(playerScript->matumoto);
  fill_titles_and_counts(playerScript->matumoto);
}

// With the default suuji, going forward slides the strip to x = -717 and going back slides it to
// 717.
void col::next() { turn(suuji, true); }
void col::mae() { turn(-suuji, false); }

void col::idou1() { engine().tweens().move(*ugoku, {-717, 0, 0}, 0.5f, Space::local); }

void col::sell(int position) {
  click();
  const int slot = (playerScript->matumoto - 1) * data::kPrizesPerStage + position;
  // Keeps the tally index inside the catalogue; a position outside it sells nothing.
  if (slot >= 1 && slot <= data::catalogue_slots()) {
    std::int32_t& entry = playerScript->gomi[static_cast<std::size_t>(slot)];
    // Only an owned copy can be sold. An entry of 0 stays 0: lowering it to -1 would mark the
    // prize as never won and bring its placeholder back.
    if (entry >= 1) {
      --entry;
      pay(position);
    }
  }
  kana();
  kans2();
  // The lowered tally and the balance it paid go into one save: a crash can
  // lose neither the prize nor its coins alone.
  data::Coins::stage(engine());
  playerScript->save2();
}

void col::pay(int position) {
  // Pays for a position without looking at the tally, so sell() checks ownership first. The amount
  // is added as staged, and sell() saves it together with the lowered entry.
  const data::Prize* prize = data::prize_for_slot((playerScript->matumoto - 1) * data::kPrizesPerStage + position);
  if (!prize) return;
  data::Coins::add_staged(engine(), prize->sale_price);
  if (!piko.empty()) bota->play_one_shot(piko);
}

void col::click() { bota->play_one_shot(bot); }

}  // namespace pm::lobby
