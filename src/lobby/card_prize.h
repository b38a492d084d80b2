// The top prize of the machine a stage card shows, as a sticker on the card:
// what a player can win there, at a glance. It follows the card's own
// machine picture, so it changes with the card, mid-slide too.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "ui/ui.h"

namespace pm::lobby {

class CardPrize : public Component {
 public:
  static constexpr const char* kTypeName = "CardPrize";
  static void describe(TypeBuilder<CardPrize>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void update(float dt) override;

  Ref<Image> machine;  // the card's machine picture ("stage1" ...)
  Ref<Image> prize;    // written here: that machine's top prize
};

}  // namespace pm::lobby
