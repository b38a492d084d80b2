// Where a paragraph may break into lines, and the lines it breaks into at a
// width. The break opportunities come from the Unicode line-breaking
// algorithm (ICU's line break iterator, strict Japanese rules): no line starts
// with 。、！？）」』ー or a small kana, none ends with （「『, and Latin words
// stay whole. Between two Japanese characters a line breaks only where a
// phrase ends as well (phrase_breaks.h), so 配布されます。 stays together.
// Fitting is greedy: each line takes as many phrases as fit; a phrase too wide
// for a line of its own breaks between characters, and a piece too wide even
// then is cut as a last resort. A numbered or bulleted paragraph ("1. ", "・")
// hangs its later lines under its first word, and a short paragraph can be
// balanced so its lines come out about as long as each other.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pm {

struct BreakOpportunity {
  std::size_t offset;  // a byte offset where a line may start
  bool mandatory;      // after a line break character
};

// Every place after the start of `utf8` where a line may begin, in order;
// the text's end is the last. Malformed UTF-8 breaks nowhere but at its end.
std::vector<BreakOpportunity> line_break_opportunities(std::string_view utf8);

// The width of a piece of text, in whatever unit `max_width` is in.
using MeasureText = std::function<float(std::string_view)>;

// One line of a paragraph as it is set: its text and how far it starts in
// from the left edge (a hanging line of a numbered paragraph).
struct SetLine {
  std::string text;
  float indent = 0;
};

// `utf8` broken into lines no wider than `max_width` with their indents (0
// or less: only at line break characters). Spaces and line breaks at the end
// of a line are not part of it. An empty text is one empty line. With
// `balance`, a paragraph of two or three lines is set at the narrowest width
// that keeps its number of lines.
std::vector<SetLine> set_lines(std::string_view utf8, float max_width, const MeasureText& measure,
                               bool balance = false);

// The texts of set_lines(), unbalanced.
std::vector<std::string> break_lines(std::string_view utf8, float max_width, const MeasureText& measure);

// `utf8` cut to fit `max_width`, ending with "…" when it had to be cut.
std::string ellipsize(std::string_view utf8, float max_width, const MeasureText& measure);

}  // namespace pm
