/*
 * Reads the device's reachability and shows or hides the `inter` panel to match. The check runs
 * only at start and on retry, so a connection that changes in between leaves the panel as it was
 * until the next retry.
 */
#include "lobby/net.h"

#include "platform/device.h"
#include "engine/engine.h"
#include "engine/scene_refs.h"

namespace pm::lobby {

void net::describe(TypeBuilder<net>& t) { t.field("inter", &net::inter).op("retry", &net::retry); }

std::string net::check_scene(const BuiltScene&) const { return unset_scene_references(*this); }

void net::start() {
  engine().set_target_frame_rate(60);
  CheckNetworkState();
}

void net::retry() { CheckNetworkState(); }

// Only the device's own view of its interfaces; no server is asked.
void net::CheckNetworkState() {
  if (engine().reachability() != Reachability::not_reachable) {
    engine().log().write("ネットワークに接続されているよ!");
    inter->set_active(false);
  } else {
    engine().log().write("ネットワークに未接続だっ! 通信環境をチェック!");
    inter->set_active(true);
  }
}

}  // namespace pm::lobby
