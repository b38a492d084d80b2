// Every picture is painted the first time it is shown: how long that takes,
// for all of them and for one at a time.
#include <benchmark/benchmark.h>

#include "bench_util.h"
#include "content/register.h"
#include "render/picture_library.h"
#include "render/picture_painter.h"

namespace {

// A library that knows the game's pictures and has painted none yet.
pm::PictureLibrary game_pictures() {
  pm::PictureLibrary library;
  pm::content::add_pictures(library);
  return library;
}

// A fresh library paints every picture it knows (the font is loaded already).
void BM_PaintAllPictures(benchmark::State& state) {
  pm::Painter::font_error();
  pm::Log log;
  pm::bench::Samples samples;
  for (auto _ : state) {
    pm::PictureLibrary library = game_pictures();
    samples.start();
    for (const std::string& name : library.names()) benchmark::DoNotOptimize(library.get(name, log).rgba.data());
    samples.stop();
  }
  samples.report(state);
  state.counters["pictures"] = static_cast<double>(game_pictures().names().size());
}
BENCHMARK(BM_PaintAllPictures)->Unit(benchmark::kMillisecond);

// One picture at a time, the slowest kinds: a prize card, a machine, the logo.
void BM_PaintOnePicture(benchmark::State& state, const char* name) {
  pm::Log log;
  game_pictures().get(name, log);  // font and shared cards ready
  pm::bench::Samples samples;
  for (auto _ : state) {
    pm::PictureLibrary library = game_pictures();
    samples.start();
    benchmark::DoNotOptimize(library.get(name, log).rgba.data());
    samples.stop();
  }
  samples.report(state);
}
BENCHMARK_CAPTURE(BM_PaintOnePicture, prize_s2, "s2")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PaintOnePicture, machine_stage1, "stage1")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PaintOnePicture, logo, "logo")->Unit(benchmark::kMicrosecond);

}  // namespace
