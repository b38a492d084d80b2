#include "machine/win_flourish.h"

#include <array>
#include <string_view>

#include "engine/scene_refs.h"

namespace pm::machine {

namespace {

struct RankLook {
  char letter;
  Color colour;
  int confetti;
  float letter_size;
};

// E to S: cooler and quieter to warmer and louder.
constexpr std::array<RankLook, 6> kLooks{{{'E', {0.55f, 0.62f, 0.71f, 1}, 6, 64},
                                          {'D', {0.36f, 0.73f, 0.48f, 1}, 10, 68},
                                          {'C', {0.29f, 0.64f, 0.87f, 1}, 14, 72},
                                          {'B', {0.61f, 0.43f, 0.84f, 1}, 20, 76},
                                          {'A', {0.88f, 0.38f, 0.49f, 1}, 28, 84},
                                          {'S', {0.95f, 0.69f, 0.12f, 1}, 40, 100}}};

// The rank letter a prize name starts with ("S賞 …"), or 0.
char rank_of(std::string_view name) {
  constexpr std::string_view kPrize = "賞";
  if (name.size() < 1 + kPrize.size() || name.substr(1, kPrize.size()) != kPrize) return 0;
  return name[0];
}

}  // namespace

void WinFlourish::describe(TypeBuilder<WinFlourish>& t) {
  t.field("panel", &WinFlourish::panel)
      .field("title", &WinFlourish::title)
      .field("rank", &WinFlourish::rank)
      .field("badge", &WinFlourish::badge)
      .field("card", &WinFlourish::card)
      .field("glow", &WinFlourish::glow)
      .field("confetti", &WinFlourish::confetti);
}

std::string WinFlourish::check_scene(const BuiltScene&) const { return unset_scene_references(*this); }

void WinFlourish::update(float) {
  // Watched from outside the panel, so the look is set in the very frame the
  // chute shows it.
  const bool shown = panel->shown();
  const bool fresh = shown && !was_shown_;
  was_shown_ = shown;
  if (!fresh) return;
  const char letter = rank_of(title->text);
  for (const RankLook& look : kLooks) {
    if (look.letter != letter) continue;
    rank->text = std::string(1, letter);
    rank->size = look.letter_size;
    badge->color = look.colour;
    card->border_color = look.colour;
    glow->color = {look.colour.r, look.colour.g, look.colour.b, glow->color.a};
    confetti->amount = look.confetti;
    return;
  }
  rank->text = "";  // not a ranked prize: no badge letter
  confetti->amount = kLooks.front().confetti;
}

}  // namespace pm::machine
