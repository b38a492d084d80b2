// The short headless session that `purumochi` runs where it has no window.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

namespace pm {
class Engine;
}  // namespace pm

namespace pm::app {

// Boots into the lobby, visits every machine and comes back, printing what a
// player would see to `out` and what went wrong to `err`. Returns a process
// exit status.
int run_headless_session(Engine& engine, std::ostream& out, std::ostream& err);

// Builds every scene under resources/scenes on a throwaway store; prints one
// line per scene. Returns 0 when all build.
int check_scenes(const std::filesystem::path& resources, std::ostream& out, bool echo_log = false);
// Prints a scene file with its parts and templates resolved.
int expand_scene(const std::filesystem::path& resources, const std::string& name, std::ostream& out,
                 std::ostream& err);

}  // namespace pm::app
