// The collection book: five pages, one per machine, each with its six prizes,
// how many of each the player owns, and a sale control per prize that buys
// one copy back at its price. A strip of three page slots (previous, current,
// next) slides to turn a page and snaps back with fresh contents.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "data/dosimo.h"
#include "lobby/colhatena.h"
#include "audio/audio_source.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "ui/ui.h"

namespace pm::lobby {

class col : public Component {
 public:
  static constexpr const char* kTypeName = "col";
  static void describe(TypeBuilder<col>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void start() override;

  void next();  // one page forward
  void mae();   // one page back
  // Sell one prize at position 1..6 of the current page.
  void kae() { sell(1); }
  void kae2() { sell(2); }
  void kae3() { sell(3); }
  void kae4() { sell(4); }
  void kae5() { sell(5); }
  void kae6() { sell(6); }
  // Add the sale price of position 1..6 of the current page to the balance.
  void matu1() { pay(1); }
  void matu2() { pay(2); }
  void matu3() { pay(3); }
  void matu4() { pay(4); }
  void matu5() { pay(5); }
  void matu6() { pay(6); }
  void idou1();  // slides the strip towards the next page, and nothing else

  Ref<GameObject> ugoku;
  float suuji = -717;
  float jikan = 0.5f;
  Vec3 pos;
  std::vector<int> nomi = std::vector<int>(200);  // display copy of the tally: -1 shown as 0
  Ref<data::dosimo> playerScript;
  Ref<colhatena> playerScript2;
  Ref<AudioSource> bota;
  std::string bot;
  std::string piko = "coin";  // played over the click by a sale that pays

  // Current, next (tugi) and previous (mae) slots.
  Ref<Text> page, tugipage, maepage;
  Ref<Text> stage, tugistage, maestage;
  Ref<Image> image, image2, image3, image4, image5, image6;
  Ref<Image> imagetugi, image2tugi, image3tugi, image4tugi, image5tugi, image6tugi;
  Ref<Image> imagemae, image2mae, image3mae, image4mae, image5mae, image6mae;
  Ref<Text> ko1, ko2, ko3, ko4, ko5, ko6;
  Ref<Text> ko1tugi, ko2tugi, ko3tugi, ko4tugi, ko5tugi, ko6tugi;
  Ref<Text> ko1mae, ko2mae, ko3mae, ko4mae, ko5mae, ko6mae;

 private:
  struct Slot;
  std::array<Slot, 3> slots();
  void kana();   // refreshes the display copy
  void kans2();  // titles and counts of the three slots, after a sale
  // The three slots for current page `current`.
  void fill_numbers_and_pictures(int current);
  void fill_titles_and_counts(int current);
  void turn(float x, bool forward);
  void turn_done();
  void sell(int position);
  void pay(int position);
  void click();
};

}  // namespace pm::lobby
