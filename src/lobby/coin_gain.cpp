/*
 * Watches the coin balance while its panel is up and turns each rise into a short animated gain.
 * update() writes the readout, compares the balance with the previous frame's and restarts the
 * animation clock, then pose() derives scale, height and alpha from that clock. awake() has to
 * record the resting position and colour first, because pose() works from them.
 */
#include "lobby/coin_gain.h"

#include <algorithm>

#include "data/coins.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace pm::lobby {

void CoinGain::describe(TypeBuilder<CoinGain>& t) {
  t.field("readout", &CoinGain::readout)
      .field("gain", &CoinGain::gain)
      .field("hold", &CoinGain::hold)
      .field("rise", &CoinGain::rise);
}

std::string CoinGain::check_scene(const BuiltScene&) const {
  return readout && gain ? "" : "readout and gain must be set";
}

void CoinGain::awake() {
  rest_position_ = gain->object().local_position();
  rest_color_ = gain->color;
  gain->object().set_active(false);
}

void CoinGain::update(float dt) {
  const std::uint64_t now = engine().frame_count();
  // A skipped frame number means the panel was hidden: last seen at 10, a call at 11 continues,
  // while one at 25 counts as just shown and only takes over the balance.
  const bool just_shown = last_frame_ == 0 || now > last_frame_ + 1;
  last_frame_ = now;
  const double balance = data::Coins::balance(engine());
  readout->text = data::coin_readout(balance);
  GameObject& g = gain->object();
  if (!just_shown && balance > last_balance_) {
    shown_gain_ = (g.active_self() ? shown_gain_ : 0) + (balance - last_balance_);
    gain->text = "+" + data::coin_text(shown_gain_) + " コイン";
    elapsed_ = 0;
    g.set_active(true);
  } else if (just_shown) {
    g.set_active(false);
  } else if (g.active_self()) {
    elapsed_ += dt;
    if (elapsed_ >= hold) g.set_active(false);
  }
  last_balance_ = balance;
  pose();
}

// Pops in, climbs while it stays, and fades out at the end.
void CoinGain::pose() {
  const float t = hold > 0 ? std::clamp(elapsed_ / hold, 0.f, 1.f) : 1;
  const float pop = std::min(elapsed_ / 0.18f, 1.f);
  // Scale starts at 0.6, passes 0.95 at pop 0.5, peaks near 1.017 at pop 5/6 and settles at 1.
  const float k = 0.6f + 0.4f * pop + 0.15f * pop * (1 - pop) * 4;  // a small overshoot
  GameObject& g = gain->object();
  g.set_local_scale({k, k, 1});
  g.set_local_position(rest_position_ + Vec3{0, rise * (1 - (1 - t) * (1 - t)), 0});
  Color c = rest_color_;
  c.a *= t < 2.f / 3 ? 1 : std::max(0.f, 3 * (1 - t));
  gain->color = c;
}

}  // namespace pm::lobby
