// Where paragraphs break: Japanese between characters, never before closing
// punctuation, small kana or ー, never after an opening bracket; Latin words
// whole. Widths here count code points, so the cases read at a glance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/utf8.h"
#include "render/line_break.h"

namespace pm {
namespace {

float count(std::string_view s) { return static_cast<float>(code_point_count(s)); }

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += (out.empty() ? "" : "|") + l;
  return out;
}

struct Paragraph {
  const char* text;
  float width;
  const char* lines;  // joined by |
};

TEST(LineBreak, ParagraphsBreakWhereJapaneseMay) {
  const Paragraph cases[] = {
      {"完成させよう！", 6, "完成させよ|う！"},                // ！ never starts a line
      {"ちょっとキャラクター", 4, "ちょっと|キャラク|ター"},   // nor ー
      {"ちょっとキャラクター", 3, "ちょっ|とキャ|ラク|ター"},  // nor a small kana
      {"これは「お試し」です", 4, "これは|「お試|し」です"},    // 「 never ends one
      {"（テスト）です", 4, "（テス|ト）です"},
      {"配布されます。", 6, "配布されま|す。"},
      {"Hello world です", 8, "Hello|world です"},           // a Latin word stays whole
      {"abcdefghij", 4, "abcd|efgh|ij"},                     // unless nothing else fits
      {"1. あいう\n2. えお", 0, "1. あいう|2. えお"},         // line breaks always break
      {"1. あいう\n2. えお", 20, "1. あいう|2. えお"},
      {"あいう   ", 3, "あいう"},                            // blanks at the end vanish
      {"", 5, ""},
  };
  for (const Paragraph& c : cases)
    EXPECT_EQ(joined(break_lines(c.text, c.width, count)), c.lines) << c.text << " at " << c.width;
}

TEST(LineBreak, NoWidthBreaksTheRulesOfJapanese) {
  const std::string text =
      "毎日ログインでコインが配布されます。景品を集めて、コレクションを完成させよう！"
      "「右」ボタンで横に、（奥）ボタンで奥へ動かします。ちょっとしたキャラクターもいるよ。";
  const std::u32string never_first = U"。、！？）」』ーぁぃぅぇぉっゃゅょァィゥェォッャュョ";
  const std::u32string never_last = U"（「『";
  for (float width = 3; width <= 16; ++width) {
    std::string rejoined;
    for (const std::string& line : break_lines(text, width, count)) {
      const auto cps = code_points(line);
      ASSERT_FALSE(cps.empty());
      EXPECT_LE(count(line), width) << line;
      EXPECT_EQ(never_first.find(cps.front()), std::u32string::npos) << "starts: " << line << " at " << width;
      EXPECT_EQ(never_last.find(cps.back()), std::u32string::npos) << "ends: " << line << " at " << width;
      rejoined += line;
    }
    EXPECT_EQ(rejoined, text) << "nothing lost at " << width;
  }
}

TEST(LineBreak, LongNamesEndWithAnEllipsis) {
  EXPECT_EQ(ellipsize("ながいなまえのユーザー", 5, count), "ながいな…");
  EXPECT_EQ(ellipsize("みじかい", 5, count), "みじかい");
  EXPECT_EQ(ellipsize("abc def", 5, count), "abc…");  // no blank before the dots
  EXPECT_EQ(ellipsize("abcdef", 1, count), "…");
}

TEST(LineBreak, MalformedTextIsKeptWhole) {
  const std::string bad = "ab\xff\xfe" "cd";
  EXPECT_EQ(joined(break_lines(bad, 0, count)), bad);
}

}  // namespace
}  // namespace pm
