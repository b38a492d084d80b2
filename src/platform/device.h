// What the device itself offers beyond the engine: its internet reachability,
// handing a link to the desktop's opener, and starting helper programs. All of
// it goes through argument vectors; nothing here runs a shell.
#pragma once

#include <filesystem>
#include <span>
#include <optional>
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

// A helper program the caller waits for without blocking: `argv[0]` is its
// path; its standard input is empty and its output and errors go to
// `output`. Refused where programs cannot be started (a web page).
struct WatchedProgram {
  long id = -1;  // the process; -1 once it has ended or was never started
};
Result<WatchedProgram> start_watched(const std::vector<std::string>& argv, const std::filesystem::path& output);
// Without waiting: nullopt while it runs, then its exit status (-1 when it
// was killed or lost).
std::optional<int> poll_watched(WatchedProgram& program);
// Ends it (if it still runs) and waits for it.
void stop_watched(WatchedProgram& program);

// True when `program` is an executable file on PATH.
bool program_on_path(std::string_view program);

// Hands `link` to the desktop's opener (`xdg-open LINK`). Links that start
// with '-' or hold control characters are refused, so the opener can never
// take one for an option.
Result<> open_link_on_desktop(const std::string& link);

}  // namespace pm
