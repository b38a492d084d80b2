// Where paragraphs break: Japanese between phrases, and inside a phrase only
// when it is wider than a line, never before closing punctuation, small kana
// or ー, never after an opening bracket; Latin words whole; numbered lines
// hang, short paragraphs balance. Widths here count code points, so the cases
// read at a glance.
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

TEST(LineBreak, LinesEndBetweenPhrases) {
  // Each of these used to end a line inside a word at the width given.
  const Paragraph cases[] = {
      {"毎日20時にボーナスコインが配布されます。", 16, "毎日20時にボーナスコインが|配布されます。"},
      {"景品を集めてコレクションを完成させよう!", 18, "景品を集めてコレクションを|完成させよう!"},
      {"奥ボタンをはなすとアームが下りてつかむよ。", 18, "奥ボタンをはなすとアームが|下りてつかむよ。"},
      {"集めた景品はコレクションで売ってコインにできるよ。", 18, "集めた景品はコレクションで売って|コインにできるよ。"},
      {"通信環境を確認してから、もう一度お試しください。", 18, "通信環境を確認してから、もう一度|お試しください。"},
      {"これは「お試し」です", 8, "これは|「お試し」です"},
      {"Hello world です", 8, "Hello|world です"},  // a Latin word stays whole
  };
  for (const Paragraph& c : cases)
    EXPECT_EQ(joined(break_lines(c.text, c.width, count)), c.lines) << c.text << " at " << c.width;
}

TEST(LineBreak, APhraseWiderThanALineBreaksWhereJapaneseMay) {
  const Paragraph cases[] = {
      {"完成させよう！", 6, "完成さ|せよう！"},              // not 完成させよ|う！
      {"ちょっとキャラクター", 4, "ちょっと|キャラ|クター"},  // ー never starts a line
      {"ちょっとキャラクター", 3, "ちょっ|と|キャラ|クター"}, // nor a small kana
      {"これは「お試し」です", 4, "これは|「お試|し」です"},   // 「 never ends one
      {"（テスト）です", 4, "（テス|ト）です"},
      {"abcdefghij", 4, "abcd|efgh|ij"},                    // cut when nothing else fits
      {"1. あいう\n2. えお", 0, "1. あいう|2. えお"},        // line breaks always break
      {"1. あいう\n2. えお", 20, "1. あいう|2. えお"},
      {"あいう   ", 3, "あいう"},                           // blanks at the end vanish
      {"", 5, ""},
  };
  for (const Paragraph& c : cases)
    EXPECT_EQ(joined(break_lines(c.text, c.width, count)), c.lines) << c.text << " at " << c.width;
}

TEST(LineBreak, NumberedLinesHangUnderTheirFirstWord) {
  const auto set = set_lines("5. 集めた景品はコレクションで売ってコインにできるよ。\n・ひとつめ", 14, count);
  ASSERT_EQ(set.size(), 4u);
  EXPECT_EQ(set[0].text, "5. 集めた景品は");
  EXPECT_EQ(set[0].indent, 0);
  for (std::size_t i : {1u, 2u}) {
    EXPECT_EQ(set[i].indent, 3) << set[i].text;  // under 集, past "5. "
    EXPECT_LE(set[i].indent + count(set[i].text), 14) << set[i].text;
  }
  EXPECT_EQ(set[3].text, "・ひとつめ");  // a new paragraph starts at the edge again
  EXPECT_EQ(set[3].indent, 0);
  // A marker is never left alone on its line.
  EXPECT_EQ(set_lines("12. あいうえおかきく", 6, count)[0].text.rfind("12. ", 0), 0u);
  EXPECT_NE(set_lines("12. あいうえおかきく", 6, count)[0].text, "12.");
}

TEST(LineBreak, ShortParagraphsBalanceTheirLines) {
  // Greedy fills the first line and leaves a short second one.
  EXPECT_EQ(joined(break_lines("このゲームの進み具合は、この端末の中にだけ保存されます。", 26, count)),
            "このゲームの進み具合は、この端末の中にだけ|保存されます。");
  const auto balanced = set_lines("このゲームの進み具合は、この端末の中にだけ保存されます。", 26, count, true);
  std::string lines;
  for (const SetLine& l : balanced) lines += (lines.empty() ? "" : "|") + l.text;
  EXPECT_EQ(lines, "このゲームの進み具合は、この|端末の中にだけ保存されます。");
  // One line, or a paragraph too long to count as short, is left as it is.
  EXPECT_EQ(set_lines("あいう", 26, count, true)[0].text, "あいう");
  const std::string long_text = "毎日ログインでコインが配布されます。景品を集めてコレクションを完成させよう！";
  EXPECT_EQ(set_lines(long_text, 8, count, true).size(), set_lines(long_text, 8, count).size());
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
