#include "render/line_break.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <memory>

#include "engine/utf8.h"

namespace pm {

namespace {

// Building an iterator loads its rules; one per thread is kept and reused.
icu::BreakIterator* line_iterator() {
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createLineInstance(icu::Locale("ja@lb=strict"), status));
    if (U_FAILURE(status)) it.reset();
    return it;
  }();
  return iterator.get();
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim_end(std::string_view s) {
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// The byte offset just past the code point that starts at `at`.
std::size_t next_code_point(std::string_view s, std::size_t at) {
  ++at;
  while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
  return at;
}

// The longest run of whole code points from `start` that fits; at least one.
std::size_t cut_to_fit(std::string_view s, std::size_t start, std::size_t limit, float max_width,
                       const MeasureText& measure) {
  std::size_t fit = next_code_point(s, start);
  for (std::size_t at = fit; at < limit;) {
    const std::size_t next = next_code_point(s, at);
    if (measure(s.substr(start, next - start)) > max_width) break;
    fit = at = next;
  }
  return std::min(fit, limit);
}

}  // namespace

std::vector<BreakOpportunity> line_break_opportunities(std::string_view utf8) {
  std::vector<BreakOpportunity> out;
  icu::BreakIterator* it = line_iterator();
  if (utf8.empty() || !it || !valid_utf8(utf8)) {
    out.push_back({utf8.size(), false});
    return out;
  }
  UErrorCode status = U_ZERO_ERROR;
  UText* text = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
  if (U_SUCCESS(status)) it->setText(text, status);
  if (U_FAILURE(status)) {
    if (text) utext_close(text);
    out.push_back({utf8.size(), false});
    return out;
  }
  it->first();
  for (int32_t at = it->next(); at != icu::BreakIterator::DONE; at = it->next())
    out.push_back({static_cast<std::size_t>(at), it->getRuleStatus() >= UBRK_LINE_HARD});
  // The iterator keeps no reference to a closed text.
  it->setText(icu::UnicodeString());
  utext_close(text);
  if (out.empty() || out.back().offset != utf8.size()) out.push_back({utf8.size(), false});
  return out;
}

std::vector<std::string> break_lines(std::string_view utf8, float max_width, const MeasureText& measure) {
  std::vector<std::string> lines;
  const auto opportunities = line_break_opportunities(utf8);
  std::size_t start = 0;
  std::size_t fitted = 0;  // the furthest opportunity that still fits, 0 for none yet
  auto emit = [&](std::size_t end) {
    lines.emplace_back(trim_end(utf8.substr(start, end - start)));
    start = end;
    fitted = 0;
  };
  for (std::size_t i = 0; i < opportunities.size();) {
    const BreakOpportunity& o = opportunities[i];
    const std::string_view piece = trim_end(utf8.substr(start, o.offset - start));
    if (max_width <= 0 || piece.empty() || measure(piece) <= max_width) {
      fitted = o.offset;
      if (o.mandatory && o.offset < utf8.size()) emit(o.offset);
      ++i;
      continue;
    }
    if (fitted > start) {
      emit(fitted);  // then this opportunity is tried again on the new line
      continue;
    }
    // Not even one piece fits: cut it between characters.
    emit(cut_to_fit(utf8, start, start + piece.size(), max_width, measure));
  }
  if (start < utf8.size() || lines.empty()) emit(utf8.size());
  // A text ending in spaces leaves nothing on its last line.
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string ellipsize(std::string_view utf8, float max_width, const MeasureText& measure) {
  if (max_width <= 0 || measure(utf8) <= max_width) return std::string(utf8);
  static constexpr std::string_view kEllipsis = "…";
  std::size_t fit = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t next = next_code_point(utf8, at);
    std::string candidate(trim_end(utf8.substr(0, next)));
    candidate += kEllipsis;
    if (measure(candidate) > max_width) break;
    fit = at = next;
  }
  std::string out(trim_end(utf8.substr(0, fit)));
  out += kEllipsis;
  return out;
}

}  // namespace pm
