// Starts the ad network and sets the audio levels: ads at 0.45, the app's
// master volume at 0.6 (the only place that sets it).
#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"

namespace pm::services {

class AD : public Component {
 public:
  static constexpr const char* kTypeName = "AD";
  static void describe(TypeBuilder<AD>& t);


  void start() override;
};

}  // namespace pm::services
