// The connectivity check: shows the offline panel when the device has no
// network, at start-up and on each retry, and sets the target frame rate.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"

namespace pm::lobby {

class net : public Component {
 public:
  static constexpr const char* kTypeName = "net";
  static void describe(TypeBuilder<net>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void start() override;
  void retry();

  Ref<GameObject> inter;  // the offline panel

 private:
  void CheckNetworkState();
};

}  // namespace pm::lobby
