// `purumochi sounds`: every clip and the scripted mixes of a play, rendered
// offline through the game's own synthesiser and mixer at the volumes the
// scenes give their sources, written to WAV and measured.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/runtime.h"

namespace pm::app {

struct SoundReportOptions {
  RuntimeOptions runtime;
  std::filesystem::path dir;  // where the WAV files go
  float master = 1;           // the master volume, 0..1
  int rate = 48000;
};

// One clip or mix as the mixer put it out: interleaved stereo at the options' rate.
struct RenderedSound {
  std::string name;  // the clip's, or "mix:..."
  std::vector<float> samples;
};

// Every clip (a loop for a few seconds), then every scripted mix. Empty, with
// `error` set, when a mix's scene or one of its sources or clips is missing.
std::vector<RenderedSound> render_sounds(const SoundReportOptions& options, std::string& error);

// Writes each to DIR/NAME.wav and prints `NAME peak=DB true_peak=DB
// fullscale=N lufs=LUFS momentary=LUFS`; 1 when a scene or a file fails.
int report_sounds(const SoundReportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace pm::app
