// `purumochi sounds`: every clip and the scripted mixes of a play, rendered
// offline through the game's own synthesiser and mixer at the volumes the
// scenes give their sources, written to WAV and measured.
#pragma once

#include <filesystem>
#include <ostream>

#include "app/runtime.h"

namespace pm::app {

struct SoundReportOptions {
  RuntimeOptions runtime;
  std::filesystem::path dir;  // where the WAV files go
  float master = 1;           // the master volume, 0..1
  int rate = 48000;
};

// Prints one line per clip and per mix; 1 when a scene or a file fails.
int report_sounds(const SoundReportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace pm::app
