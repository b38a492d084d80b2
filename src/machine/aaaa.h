// A rider: while its body touches a moving platform (a body tagged
// "MoveStage") it hangs beneath that body's object and so moves with it.
#pragma once

#include "engine/component.h"
#include "engine/registry.h"

namespace pm::machine {

class aaaa : public Component {
 public:
  static constexpr const char* kTypeName = "aaaa";
  static void describe(TypeBuilder<aaaa>&) {}
  static constexpr const char* kPlatformTag = "MoveStage";

  void on_contact_begin(const Contact& contact) override;
  void on_contact_end(const Contact& contact) override;
};

}  // namespace pm::machine
