// Where a paragraph may break into lines, and the lines it breaks into at a
// width. The break opportunities come from the Unicode line-breaking
// algorithm (ICU's line break iterator, strict Japanese rules): no line starts
// with 。、！？）」』ー or a small kana, none ends with （「『, Japanese breaks
// between characters and Latin words stay whole. Fitting is greedy: each line
// takes as many opportunities as fit; a piece too wide for any line is cut
// between characters as a last resort.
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

// `utf8` broken into lines no wider than `max_width` (0 or less: only at line
// break characters). Spaces and line breaks at the end of a line are not part
// of it. An empty text is one empty line.
std::vector<std::string> break_lines(std::string_view utf8, float max_width, const MeasureText& measure);

// `utf8` cut to fit `max_width`, ending with "…" when it had to be cut.
std::string ellipsize(std::string_view utf8, float max_width, const MeasureText& measure);

}  // namespace pm
