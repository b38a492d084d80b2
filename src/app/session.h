// The short headless session that `purumochi` runs where it has no window.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace pm {
class Engine;
}  // namespace pm

namespace pm::app {

// Boots into the lobby, visits every machine and comes back, printing what a
// player would see to `out` and what went wrong to `err`. Returns a process
// exit status.
int run_headless_session(Engine& engine, std::ostream& out, std::ostream& err);

// Why the machines file at `path` is not fit to play (a fault in a row, or a
// machine whose scene is not among `scenes`); empty when it is.
std::string check_machines_file(const std::filesystem::path& path, const std::vector<std::string>& scenes);

// Checks the machines file, then builds every scene under resources/scenes on
// a throwaway store; prints one line for each. Returns 0 when all pass.
int check_scenes(const std::filesystem::path& resources, std::ostream& out, bool echo_log = false);
// Prints a scene file with its parts and templates resolved.
int expand_scene(const std::filesystem::path& resources, const std::string& name, std::ostream& out,
                 std::ostream& err);

}  // namespace pm::app
