// The device in a browser: reachability is the browser's own online flag,
// links open in a new tab, and no program can be started.
#include <emscripten.h>

#include <array>

#include "platform/device.h"
#include "platform/link_text.h"

namespace pm {

namespace {
constexpr std::array<std::string_view, 3> kReachabilityNames = {"not_reachable", "carrier", "lan"};

EM_JS(int, pm_browser_online, (), { return navigator.onLine ? 1 : 0; });
// With "noopener" the browser returns no window, so a blocked pop-up cannot be told apart.
EM_JS(void, pm_browser_open, (const char* link), { window.open(UTF8ToString(link), "_blank", "noopener"); });
}  // namespace

std::span<const std::string_view> enum_names(Reachability) { return kReachabilityNames; }

// A browser tells only whether it is online, not over which network.
Reachability probe_reachability() { return pm_browser_online() ? Reachability::lan : Reachability::not_reachable; }

Result<> spawn_detached(const std::vector<std::string>& argv) {
  return Refusal{"a web page starts no programs" + (argv.empty() ? std::string() : " (" + argv[0] + ")")};
}

Result<WatchedProgram> start_watched(const std::vector<std::string>& argv, const std::filesystem::path&) {
  return Refusal{"a web page starts no programs" + (argv.empty() ? std::string() : " (" + argv[0] + ")")};
}

std::optional<int> poll_watched(WatchedProgram&) { return -1; }

void stop_watched(WatchedProgram&) {}

bool program_on_path(std::string_view) { return false; }

Result<> open_link_on_desktop(const std::string& link) {
  if (const char* fault = link_fault(link)) return Refusal{fault};
  pm_browser_open(link.c_str());
  return {};
}

}  // namespace pm
