// purumochi-verify: re-simulates one replay of a player's wins, read from
// standard input, and prints its verdict on one line:
//   verified PLAYS WINS
//   refused WHY
// The game server runs it for every replay it takes from its queue, with a
// CPU limit; it needs the game's scenes but no display.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "app/runtime.h"
#include "app/win_check.h"

namespace {
constexpr const char* kUsage = "usage: purumochi-verify [--resources DIR] < REPLAY\n";
}

int main(int argc, char** argv) {
  std::filesystem::path resources = pm::app::default_resources();
  const std::string first = argc > 1 ? argv[1] : "";
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::cout << kUsage << "Re-simulates one replay of a visit from standard input and prints its verdict:\n"
              << "  verified PLAYS WINS\n  refused WHY\n";
    return 0;
  }
  if (argc == 2 && first == "--version") {
    std::cout << "purumochi-verify " PURUMOCHI_VERSION "\n";
    return 0;
  }
  if (argc == 3 && first == "--resources") {
    resources = argv[2];
  } else if (argc != 1) {
    std::cerr << kUsage;
    return 2;
  }
  std::string text;
  char buf[16 * 1024];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0 && text.size() <= pm::app::kLargestWinReplay)
    text.append(buf, n);
  const pm::app::WinCheck w = pm::app::check_wins(text, resources);
  std::string line = w.verified ? "verified " + std::to_string(w.plays) + " " + std::to_string(w.wins)
                                : "refused " + w.reason;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::cout << line << std::endl;
  return w.verified ? 0 : 1;
}
