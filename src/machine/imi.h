// The applause sensor: once per scene load, a body tagged "kesu" that rests on
// it for 1.5 s of unbroken contact stores the tally and sets off the applause.
// Any "kesu" body leaving ends the contact and starts the count again from 0.
#pragma once

#include <string>

#include "data/ransu.h"
#include "audio/audio_source.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"

namespace pm::machine {

class imi : public Component {
 public:
  static constexpr const char* kTypeName = "imi";
  static void describe(TypeBuilder<imi>& t);
  static constexpr float kRestSeconds = 1.5f;
  static constexpr const char* kRestingTag = "kesu";

  std::string check_scene(const BuiltScene& scene) const override;
  void start() override;
  void update(float dt) override;
  void on_contact_begin(const Contact& contact) override;
  void on_contact_end(const Contact& contact) override;

  float time = 0;   // seconds of unbroken contact so far
  bool yo = false;  // a "kesu" body is in contact
  bool no = false;  // the applause has played
  Ref<data::ransu> playerScript2;
  Ref<AudioSource> get;
  std::string hakusyu;  // the applause sound
};

}  // namespace pm::machine
