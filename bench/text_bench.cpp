// Setting the lobby's paragraphs into lines: the strict breaks alone (as a
// text too wide for any phrase is set), phrase by phrase, and phrase by
// phrase balanced. Widths count code points, so only the breaking is timed,
// not the font; a text's picture is made once and kept, so this is paid when
// a text first shows or changes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/utf8.h"
#include "render/line_break.h"
#include "render/phrase_breaks.h"

namespace {

const std::vector<std::string> kParagraphs = {
    "1. 台をえらんで「あそぶ」を押そう。",
    "2. コインを入れて、右ボタンと奥ボタンを長押しでアームを動かそう。",
    "3. 奥ボタンをはなすとアームが下りてつかむよ。",
    "5. 集めた景品はコレクションで売ってコインにできるよ。",
    "毎日20時にボーナスコインが配布されます。",
    "景品を集めてコレクションを完成させよう!",
    "通信環境を確認してから、もう一度お試しください。",
    "このゲームの進み具合は、この端末の中にだけ保存されます。",
};

float count(std::string_view s) { return static_cast<float>(pm::code_point_count(s)); }

void BM_StrictBreaks(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& p : kParagraphs) benchmark::DoNotOptimize(pm::line_break_opportunities(p));
}
BENCHMARK(BM_StrictBreaks)->Unit(benchmark::kMicrosecond);

void BM_PhraseBoundaries(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& p : kParagraphs) benchmark::DoNotOptimize(pm::phrase_boundaries(p));
}
BENCHMARK(BM_PhraseBoundaries)->Unit(benchmark::kMicrosecond);

void BM_SetLines(benchmark::State& state) {
  const bool balance = state.range(0) != 0;
  for (auto _ : state)
    for (const std::string& p : kParagraphs) benchmark::DoNotOptimize(pm::set_lines(p, 19, count, balance));
}
BENCHMARK(BM_SetLines)->Arg(0)->Arg(1)->ArgName("balanced")->Unit(benchmark::kMicrosecond);

}  // namespace
