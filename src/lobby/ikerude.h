// The lobby controller. It sets the process-wide coin balance (data/coins) from
// "MONEY" when the lobby starts (20 on a first run), shows it every frame, and
// stores it once a second and after each of its own changes. It runs the stage
// selector (a strip of three cards sliding over the five machines), enters the
// machine on the centre card, opens and closes the lobby's panels, decides the
// notice panel and the rating prompt at start-up, runs the review flow and
// sends the owned-prize total to the leaderboard.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "data/dosimo.h"
#include "audio/audio_source.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "engine/routine.h"
#include "ui/ui.h"

namespace pm::lobby {

class ikerude : public Component {
 public:
  static constexpr const char* kTypeName = "ikerude";
  static void describe(TypeBuilder<ikerude>& t);

  // The notice panel was closed during this launch (the engine's ProcessState).
  struct NoticeClosed {
    bool kou = false;
  };
  bool& kou();

  std::string check_scene(const BuiltScene& scene) const override;
  void start() override;
  void update(float dt) override;
  void on_pause() override;

  // Writes the balance under "MONEY", then saves the store.
  void save();
  // The stage selector.
  void migi();    // next stage
  void hidari();  // previous stage
  void ds();      // enters the machine on the centre card
  // Coins the player earns in the lobby.
  void pluscoin();
  void plus();
  void plus2();
  // The lobby's panels.
  void optiopen();
  void opticlose();
  void coleopen();
  void coleclose();
  void daiopen();
  void daiclose();
  void porihira();
  void poritoji();
  void boopen();
  void boclose();   // closes the daily bonus panel and grants the bonus
  void boclose2();  // closes it without coins
  void adtoji();
  void tog();
  // The rating prompt and the store-page prompt.
  void fun();
  void nofun();
  void dontknow();
  void yada();
  void OpenUrl();
  void nidoto();
  void rankkopen();

  // The owned-prize total: the copies owned now over slots 1 to 84.
  int owned_prize_total() const;

  Ref<data::dosimo> playerScript;
  Ref<AudioSource> bota;
  std::string bot;
  Ref<Text> kane;       // the coin readout
  float timeleft = 0;   // seconds until the next periodic save

  // The card strip and the three cards: centre, next (tugi), previous (mae).
  Ref<GameObject> ugoku;
  Vec3 pos;
  float suuji = -724;
  float jikan = 0.5f;
  std::vector<int> hazure = std::vector<int>(200);  // collect counts by stage
  Ref<Text> sta, statugi, stamae;
  Ref<Text> syou, syoutugi, syoumae;
  Ref<Text> souba, soubatugi, soubamae;
  Ref<Text> col, coltugi, colmae;
  Ref<Image> image, image2, image3;

  // Panels.
  Ref<GameObject> option, motimono, dai, porisi, bonus, ad, rate, rate2;
  int togint = 0;
  Ref<Toggle> toggle;
  int ranksuu = 0;
  int ranksuu2 = 0;
  std::string android;  // the store identifier, from the settings

 private:
  void slide(float x);
  void slide_done();
  struct Card;
  std::array<Card, 3> cards();
  void fill_texts(int stage);
  void fill_collect(int stage);
  void fill_pictures(int stage);
  void click();
  Routine review();
};

}  // namespace pm::lobby
