// The machine panel: the overlay of every machine scene. Each frame it shows
// the coin balance and the prize on display (name, picture, market price, how
// many are owned); it takes the coins for a play, opening the add-coins panel
// when they are short; and it opens and closes the overlay's other panels with
// their click sounds. The balance is the lobby's process-wide one, stored under
// "MONEY" at once after every change made here.
#pragma once

#include <string>

#include "data/ransu.h"
#include "audio/audio_source.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "ui/ui.h"

namespace pm::machine {

class gui : public Component {
 public:
  static constexpr const char* kTypeName = "gui";
  static void describe(TypeBuilder<gui>& t);
  static constexpr const char* kUnknownPicture = "hatena2";  // a prize never won

  std::string check_scene(const BuiltScene& scene) const override;
  void start() override;
  void update(float dt) override;

  void kesi();       // pays for one play
  void save();       // stores the balance under "MONEY"
  void modo();       // shows the start panel again
  void tuika();      // opens the add-coins panel unless it or the prize list is open
  void tuikatoji();  // closes the add-coins panel
  void kakintoji();  // closes the add-coins panel
  void kei();        // opens the prize list
  void keitoji();    // closes the prize list
  void maji();       // opens the confirmation panel
  void yameta();     // closes the confirmation panel
  void poti();
  void suberu();
  void suberu2();
  void suberu3();
  void makemoney();  // three coins more

  Ref<Text> kane;       // the coin text
  Ref<Text> title;      // the prize on display: name
  Ref<Image> image;     //   picture
  Ref<Text> soubadesu;  //   market price
  Ref<Text> namae;      //   how many are owned
  Ref<GameObject> first;   // the start panel
  Ref<GameObject> shop;    // the add-coins panel
  Ref<GameObject> keihin;  // the prize-list panel
  Ref<GameObject> honto;   // the confirmation panel
  Ref<AudioSource> bota;   // plays every sound of the panel
  std::string piko;   // coins accepted
  std::string bot;    // click, and coins refused
  std::string pure1;
  std::string pure2;
  Ref<data::ransu> playerScript;

 private:
  void show_prize_on_display();
};

}  // namespace pm::machine
