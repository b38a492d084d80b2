// The diagnostic log: plain lines that never reach the player. Every line is
// kept (tests read them back); with echo on, each is also printed to stderr.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pm {

// How much a line matters to whoever reads the echo: most are information; a
// warning says something did not work and the game went on without it.
enum class LogLevel { info, warning, error };

class Log {
 public:
  void write(std::string_view line, LogLevel level = LogLevel::info);
  void set_echo(bool on) { echo_ = on; }

  const std::vector<std::string>& lines() const { return lines_; }
  // How many kept lines contain `part`.
  int count(std::string_view part) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
  bool echo_ = false;
};

}  // namespace pm
