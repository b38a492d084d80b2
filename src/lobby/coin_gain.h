// The coin balance inside a panel that covers the lobby's own readout (the
// collection book), and "+N コイン" rising beside it each time the balance
// grows while the panel is up, so a sale is seen to pay. Coins that came
// while the panel was hidden are not shown as a gain when it opens.
#pragma once

#include <cstdint>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "ui/ui.h"

namespace pm::lobby {

class CoinGain : public Component {
 public:
  static constexpr const char* kTypeName = "CoinGain";
  static void describe(TypeBuilder<CoinGain>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void awake() override;
  void update(float dt) override;

  Ref<Text> readout;  // "コイン:N", every frame
  Ref<Text> gain;     // "+N コイン"; its object shows only while a gain does
  float hold = 1.6f;  // seconds a gain stays up; it fades over the last third
  float rise = 40;    // canvas units it climbs meanwhile

 private:
  std::uint64_t last_frame_ = 0;
  double last_balance_ = 0;
  double shown_gain_ = 0;  // what the gain reads: sales close together add up
  float elapsed_ = 0;
  Vec3 rest_position_;
  Color rest_color_;
  void pose();
};

}  // namespace pm::lobby
