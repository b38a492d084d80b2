// The prize chute. Every body that touches it is judged by its tag, counted
// into the scene's tally when it is a prize, announced with a sound and the win
// or miss panel, and removed. The tally is stored after every body, prize or
// not, so the next scene always reads every win.
#pragma once

#include <string>

#include "data/ransu.h"
#include "audio/audio_source.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "ui/ui.h"

namespace pm::data {
struct Prize;
}

namespace pm::machine {

class del : public Component {
 public:
  static constexpr const char* kTypeName = "del";
  static void describe(TypeBuilder<del>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void start() override;
  void on_contact_begin(const Contact& contact) override;
  // Hides the win and the miss panel (their close control).
  void toji();

  Ref<GameObject> get;      // the win panel
  Ref<Text> title;          // on it: the prize's name
  Ref<Image> image;         // on it: the prize's picture
  Ref<GameObject> ohatu;    // on it: shown only for a first win
  Ref<GameObject> hazure;   // the miss panel
  Ref<AudioSource> atari1;  // the win sound
  Ref<AudioSource> hazure1; // the miss sound
  Ref<data::ransu> playerScript;
  int suuji = 0;  // the variant drawn last (machines of variants)

 private:
  void win(const data::Prize& prize);
};

}  // namespace pm::machine
