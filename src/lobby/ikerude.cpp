/*
 * Drives the lobby: the sliding stage selector, the coin readout and its regular save, the panels,
 * the rating prompt and the leaderboard. start() loads the balance into data::Coins, which
 * update() then shows each frame and stores about once a second. migi() and hidari() change
 * playerScript->stage at once, and slide_done() refills the three cards from it when the tween
 * ends. Answers to the prompts are kept in the settings store, where the next start() reads them
 * to decide which panels to show.
 */
#include "lobby/ikerude.h"

#include <algorithm>
#include <climits>

#include "data/catalogue.h"
#include "data/coins.h"
#include "data/keys.h"
#include "data/tally.h"
#include "engine/engine.h"
#include "backends/leaderboard.h"
#include "backends/review_flow.h"
#include "engine/scene_refs.h"
#include "engine/tween.h"
#include "storage/settings_store.h"

namespace pm::lobby {

namespace keys = data::keys;

namespace {

constexpr int kRatedAfterOwning = 4;       // copies owned before the rating prompt shows
constexpr float kDailyBonus = 5;
constexpr const char* kNidoAnswered = "sainara";
constexpr const char* kStorePage = "market://details?id=";

int next_stage(int s) { return s >= data::stage_count() ? 1 : s + 1; }
int prev_stage(int s) { return s <= 1 ? data::stage_count() : s - 1; }

}  // namespace

// One card of the strip: pointers to the references it fills, and the rule giving its stage from
// the one in the centre.
struct ikerude::Card {
  Ref<Text>* title;
  Ref<Text>* cost;
  Ref<Text>* market;
  Ref<Text>* collect;
  Ref<Image>* picture;
  int (*stage_for)(int centre);
};

// Centre, next and previous. With five stages and 5 in the centre, the cards show 5, 1 and 4. The
// pointers lead into this object, so the array must not outlive it.
std::array<ikerude::Card, 3> ikerude::cards() {
  return {{{&sta, &syou, &souba, &col, &image, [](int s) { return s; }},
           {&statugi, &syoutugi, &soubatugi, &coltugi, &image2, next_stage},
           {&stamae, &syoumae, &soubamae, &colmae, &image3, prev_stage}}};
}

// Kept in the engine's process state rather than in this component, so a notice closed on one
// lobby visit stays closed on the next.
bool& ikerude::kou() { return engine().process_state().get<NoticeClosed>().kou; }

void ikerude::describe(TypeBuilder<ikerude>& t) {
  data::Coins::describe_global(t);
  t
      .global("kou", &ikerude::NoticeClosed::kou)
      .field("playerScript", &ikerude::playerScript)
      .field("bota", &ikerude::bota)
      .field("bot", &ikerude::bot)
      .field("kane", &ikerude::kane)
      .state("timeleft", &ikerude::timeleft)
      .field("ugoku", &ikerude::ugoku)
      .state("pos", &ikerude::pos)
      .field("suuji", &ikerude::suuji)
      .field("jikan", &ikerude::jikan)
      .state("hazure", &ikerude::hazure)
      .field("sta", &ikerude::sta)
      .field("statugi", &ikerude::statugi)
      .field("stamae", &ikerude::stamae)
      .field("syou", &ikerude::syou)
      .field("syoutugi", &ikerude::syoutugi)
      .field("syoumae", &ikerude::syoumae)
      .field("souba", &ikerude::souba)
      .field("soubatugi", &ikerude::soubatugi)
      .field("soubamae", &ikerude::soubamae)
      .field("col", &ikerude::col)
      .field("coltugi", &ikerude::coltugi)
      .field("colmae", &ikerude::colmae)
      .field("image", &ikerude::image)
      .field("image2", &ikerude::image2)
      .field("image3", &ikerude::image3)
      .field("option", &ikerude::option)
      .field("motimono", &ikerude::motimono)
      .field("dai", &ikerude::dai)
      .field("porisi", &ikerude::porisi)
      .field("bonus", &ikerude::bonus)
      .field("ad", &ikerude::ad)
      .field("rate", &ikerude::rate)
      .field("rate2", &ikerude::rate2)
      .state("togint", &ikerude::togint)
      .field("toggle", &ikerude::toggle)
      .state("ranksuu", &ikerude::ranksuu)
      .state("ranksuu2", &ikerude::ranksuu2)
      .state("android", &ikerude::android)
      .op("save", &ikerude::save)
      .op("migi", &ikerude::migi)
      .op("hidari", &ikerude::hidari)
      .op("ds", &ikerude::ds)
      .op("pluscoin", &ikerude::pluscoin)
      .op("plus", &ikerude::plus)
      .op("plus2", &ikerude::plus2)
      .op("optiopen", &ikerude::optiopen)
      .op("opticlose", &ikerude::opticlose)
      .op("coleopen", &ikerude::coleopen)
      .op("coleclose", &ikerude::coleclose)
      .op("daiopen", &ikerude::daiopen)
      .op("daiclose", &ikerude::daiclose)
      .op("porihira", &ikerude::porihira)
      .op("poritoji", &ikerude::poritoji)
      .op("boopen", &ikerude::boopen)
      .op("boclose", &ikerude::boclose)
      .op("boclose2", &ikerude::boclose2)
      .op("adtoji", &ikerude::adtoji)
      .op("tog", &ikerude::tog)
      .op("fun", &ikerude::fun)
      .op("nofun", &ikerude::nofun)
      .op("dontknow", &ikerude::dontknow)
      .op("yada", &ikerude::yada)
      .op("OpenUrl", &ikerude::OpenUrl)
      .op("nidoto", &ikerude::nidoto)
      .op("rankkopen", &ikerude::rankkopen);
}

std::string ikerude::check_scene(const BuiltScene&) const { return unset_scene_references(*this); }

void ikerude::start() {
  android = engine().config().get("store_id");
  // Recorded before any slide, because slide_done() puts the strip back here.
  pos = ugoku->position();
  // `ad` is hidden with the rest and comes back below only if a balance was stored, the notice was
  // not closed in this process and kTog reads 0.
  for (Ref<GameObject>* panel : {&dai, &option, &motimono, &porisi, &rate2, &ad}) (*panel)->set_active(false);

  SettingsStore& store = engine().store();
  std::optional<double> stored = data::read_coin_text(store.get_text(keys::kMoney, ""), &engine().log());
  if (!stored) {
    data::Coins::set(engine(), 20);  // a first run; the first periodic save stores it
  } else {
    data::Coins::set(engine(), *stored);
    if (!kou()) {
      togint = store.get_int(keys::kTog, 0);
      ad->set_active(togint == 0);
    }
    store.set_int(keys::kKougo, 2);
    static_cast<void>(engine().save_store());  // retried by the engine on failure
  }

  fill_texts(1);
  for (int s = 1; s <= data::stage_count(); ++s) {
    int won = 0;
    // Counts prizes ever won, not copies held: an entry of 0 was won and sold, and still counts.
    // Entries 3, 0, -1, -1, 1, -1 give 3, shown as 3/6.
    for (int slot = (s - 1) * data::kPrizesPerStage + 1; slot <= s * data::kPrizesPerStage; ++slot)
      won += playerScript->gomi[static_cast<std::size_t>(slot)] >= 0;
    hazure[static_cast<std::size_t>(s)] = won;
  }
  // Has to follow the loop above, which fills the hazure entries this reads.
  fill_collect(1);
  fill_pictures(1);

  // No answer is stored until nidoto() runs, so until then the prompt shows on each visit that
  // starts with at least four copies owned.
  if (store.get_text(keys::kNido, "").empty()) {
    ranksuu2 = owned_prize_total();
    rate->set_active(ranksuu2 >= kRatedAfterOwning);
  } else {
    rate->set_active(false);
  }
}

void ikerude::update(float dt) {
  kane->text = data::coin_readout(data::Coins::balance(engine()));
  timeleft -= dt;
  if (timeleft <= 0) {
    // Set back to 1 rather than increased by 1, so one long frame leads to a single save and not a
    // burst of them.
    timeleft = 1;
    save();
    // A board on the game server follows the owned-prize total as it changes
    // (wins, sales); the local board takes scores only from rankkopen.
    engine().leaderboard().keep_score(static_cast<double>(owned_prize_total()), 0);
  }
}

// The app may be closed for good while in the background: whatever the lobby
// has not stored yet is stored now. Not before the lobby has started: the
// balance has not been read from the store yet, and storing it would replace
// the saved coins with 0.
void ikerude::on_pause() {
  if (started()) save();
}

// The result can be dropped because update() calls this again about a second later.
void ikerude::save() { static_cast<void>(data::Coins::store(engine())); }

// ---------------------------------------------------------------- stage selector

void ikerude::fill_texts(int stage) {
  for (const Card& card : cards()) {
    const data::Machine* m = data::machine(card.stage_for(stage));
    (*card.title)->text = std::string(m->title);
    (*card.cost)->text = std::string(m->cost_text);
    (*card.market)->text = std::string(m->market_label);
  }
}

// hazure is counted in start() and indexed by stage number from 1, so this only formats what is
// already there.
void ikerude::fill_collect(int stage) {
  for (const Card& card : cards())
    (*card.collect)->text =
        "コレクト率 " + std::to_string(hazure[static_cast<std::size_t>(card.stage_for(stage))]) + "/6";
}

void ikerude::fill_pictures(int stage) {
  for (const Card& card : cards()) (*card.picture)->picture = std::string(data::machine(card.stage_for(stage))->picture);
}

void ikerude::slide(float x) {
  click();
  // The cards keep their contents while they move; the refill waits for the end of the tween.
  engine().tweens().move(*ugoku, {x, 0, 0}, jikan, Space::local, {*this, [this] { slide_done(); }});
}

// The strip jumps back and the cards are refilled in the same call, so the centre card takes over
// the stage that just slid in.
void ikerude::slide_done() {
  ugoku->set_position(pos);
  const int stage = playerScript->stage;
  fill_texts(stage);
  fill_collect(stage);
  fill_pictures(stage);
}

// The stage changes as soon as the slide has begun, so ds() pressed during the slide already
// enters the new one. At the last stage it wraps to 1.
void ikerude::migi() {
  slide(suuji);
  int& stage = playerScript->stage;
  stage = stage >= data::stage_count() ? 1 : stage + 1;
}

void ikerude::hidari() {
  slide(-suuji);
  int& stage = playerScript->stage;
  stage = stage == 1 ? data::stage_count() : stage - 1;
}

void ikerude::ds() {
  click();
  const data::Machine* m = data::machine(playerScript->stage);
  // An unknown stage is logged and the lobby stays open, since there is no scene to request.
  if (!m) {
    engine().log().write("ikerude.ds: no machine for stage " + std::to_string(playerScript->stage));
    return;
  }
  engine().request_scene(std::string(m->scene));
}

void ikerude::click() { bota->play_one_shot(bot); }

// ---------------------------------------------------------------- coins

void ikerude::pluscoin() { data::Coins::add(engine(), 5); }
// Coins go into the balance and never into `kane`, whose text update() rewrites from the balance
// each frame.
void ikerude::plus() { data::Coins::add(engine(), 3); }
void ikerude::plus2() { data::Coins::add(engine(), 5); }

// ---------------------------------------------------------------- panels

void ikerude::optiopen() { option->set_active(true); }
void ikerude::opticlose() { option->set_active(false); }

void ikerude::coleopen() {
  click();
  motimono->set_active(true);
}
void ikerude::coleclose() { motimono->set_active(false); }

void ikerude::daiopen() {
  click();
  dai->set_active(true);
}
void ikerude::daiclose() { dai->set_active(false); }

void ikerude::porihira() {
  click();
  porisi->set_active(true);
}
void ikerude::poritoji() { porisi->set_active(false); }

// Opened by the daily check when a bonus is due. Showing the panel grants nothing; boclose() does.
void ikerude::boopen() { bonus->set_active(true); }

void ikerude::boclose() {
  bonus->set_active(false);
  // The bonus is no longer owed: that and the new balance go into one save,
  // so a crash can neither lose the coins nor grant them twice.
  engine().store().set_int(keys::kBonusDue, 0);
  data::Coins::add(engine(), kDailyBonus);
}

// Hides the panel without paying and leaves kBonusDue alone, so a later check on the same day can
// offer the bonus again. The daily check relies on this when it closes the panel before asking for
// the date.
void ikerude::boclose2() { bonus->set_active(false); }

// Closes the notice for the life of the process only; tog() makes the choice that is stored.
void ikerude::adtoji() {
  ad->set_active(false);
  kou() = true;
}

void ikerude::tog() {
  // start() shows the notice only when this reads 0, so the nonzero value keeps it away on later
  // runs. The panel itself is not closed here.
  engine().store().set_int(keys::kTog, 10);
  static_cast<void>(engine().save_store());  // retried by the engine on failure
}

// ---------------------------------------------------------------- rating prompt

void ikerude::fun() {
  rate->set_active(false);
  // The answer is stored before the review is requested, so the prompt does not return even if
  // that request fails.
  nidoto();
  engine().start_routine(*this, review());
}

// Two waits in order: the launch takes the finished request, so it cannot start before the first
// wait ends. Both objects are held by the routine while the lambdas use bare pointers to them. A
// failure at either step is logged and hides rate2.
Routine ikerude::review() {
  auto request = engine().review().request();
  co_await wait_until([r = request.get()] { return r->done(); });
  if (!request->error().empty()) {
    engine().log().write("review request failed: " + request->error());
    rate2->set_active(false);
    co_return;
  }
  auto launch = engine().review().launch(*request);
  co_await wait_until([l = launch.get()] { return l->done(); });
  if (!launch->error().empty()) {
    engine().log().write("review launch failed: " + launch->error());
    rate2->set_active(false);
  }
}

void ikerude::nofun() {
  rate->set_active(false);
  nidoto();
}

// Stores no answer, unlike nofun(), so start() may show the prompt again on the next visit.
void ikerude::dontknow() { rate->set_active(false); }

void ikerude::yada() {
  rate2->set_active(false);
  nidoto();
}

void ikerude::OpenUrl() {
  // `android` is the store id that start() read from the settings, so the link is complete only
  // after start(). yada() then closes rate2 and records the answer.
  engine().open_link(kStorePage + android);
  yada();
}

void ikerude::nidoto() {
  engine().store().set_text(keys::kNido, kNidoAnswered);
  static_cast<void>(engine().save_store());  // retried by the engine on failure
}

// ---------------------------------------------------------------- leaderboard

int ikerude::owned_prize_total() const { return data::owned_prize_total(playerScript->gomi); }

void ikerude::rankkopen() {
  click();
  // Counted afresh at each press, because sales in the book may have changed the tally since the
  // lobby opened.
  ranksuu = owned_prize_total();
  engine().leaderboard().report_score_and_show(static_cast<double>(ranksuu), 0);
}

}  // namespace pm::lobby
