// What the device itself offers beyond the engine: its internet reachability,
// handing a link to the desktop's opener, and starting helper programs. All of
// it goes through argument vectors; nothing here runs a shell.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace pm {

enum class Reachability { not_reachable, carrier, lan };
std::span<const std::string_view> enum_names(Reachability);

// From the device's own network interfaces: an interface that is up, not
// loopback, and has an IPv4 or IPv6 address counts as a local-area network.
// No server is contacted. A desktop has no carrier network.
Reachability probe_reachability();

// Starts `argv[0]` (looked up in PATH) with `argv`, without a shell and
// without waiting for it; the child is reaped in the background. Refused
// when the program cannot be started.
Result<> spawn_detached(const std::vector<std::string>& argv);

// True when `program` is an executable file on PATH.
bool program_on_path(std::string_view program);

// Hands `link` to the desktop's opener (`xdg-open LINK`). Links that start
// with '-' or hold control characters are refused, so the opener can never
// take one for an option.
Result<> open_link_on_desktop(const std::string& link);

}  // namespace pm
