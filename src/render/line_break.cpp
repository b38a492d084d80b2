#include "render/line_break.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

#include "engine/utf8.h"
#include "render/phrase_breaks.h"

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

namespace {

// A place a line of one paragraph may start; `phrase` when it also ends a
// phrase (or is not between two Japanese characters).
struct Opening {
  std::size_t offset;
  bool phrase;
};

// The code point that ends just before `at`.
char32_t code_point_before(std::string_view s, std::size_t at) {
  std::size_t from = at;
  while (from > 0 && (static_cast<unsigned char>(s[--from]) & 0xC0) == 0x80) {
  }
  const auto cps = code_points(s.substr(from, at - from));
  return cps.empty() ? U'\0' : cps.front();
}

char32_t code_point_at(std::string_view s, std::size_t at) {
  const auto cps = code_points(s.substr(at, next_code_point(s, at) - at));
  return cps.empty() ? U'\0' : cps.front();
}

// The end of a list marker at the start of `p` ("1. ", "２．", "・", "※ "),
// spaces after it included; 0 when the paragraph starts with none.
std::size_t list_marker_end(std::string_view p) {
  const auto cps = code_points(p);
  std::size_t i = 0;
  auto digit = [](char32_t c) { return (c >= U'0' && c <= U'9') || (c >= U'０' && c <= U'９'); };
  while (i < cps.size() && digit(cps[i])) ++i;
  if (i > 0) {
    static constexpr std::u32string_view kAfterNumber = U".．)）、";
    if (i >= cps.size() || kAfterNumber.find(cps[i]) == std::u32string_view::npos) return 0;
    ++i;
  } else if (!cps.empty() && (std::u32string_view(U"・※●■◆").find(cps[0]) != std::u32string_view::npos ||
                              ((cps[0] == U'-' || cps[0] == U'*') && cps.size() > 1 && cps[1] == U' '))) {
    i = 1;
  } else {
    return 0;
  }
  while (i < cps.size() && (cps[i] == U' ' || cps[i] == U'\u3000')) ++i;
  if (i >= cps.size()) return 0;  // a marker with nothing after it hangs nothing
  std::size_t bytes = 0;
  for (std::size_t k = 0; k < i; ++k) bytes = next_code_point(p, bytes);
  return bytes;
}

// Letters in `s`, leaving out blanks and punctuation: つかむよ。 has four.
std::size_t letter_count(std::string_view s) {
  static constexpr std::u32string_view kNotLetters = U" 　。、，．・！？!?.,)）」』…";
  std::size_t n = 0;
  for (char32_t c : code_points(s))
    if (kNotLetters.find(c) == std::u32string_view::npos) ++n;
  return n;
}

struct ParagraphSetting {
  std::vector<SetLine> lines;
  int forced = 0;  // lines that had to break inside a phrase
};

// One paragraph `p` (no line break inside but maybe one at its end) set at
// `max_width` (above 0); `openings` lie in (0, p.size()], the last at its end.
ParagraphSetting set_paragraph(std::string_view p, const std::vector<Opening>& openings, float hang,
                               float max_width, const MeasureText& measure) {
  ParagraphSetting out;
  std::size_t start = 0;
  while (start < p.size()) {
    const float indent = out.lines.empty() ? 0 : hang;
    const float room = max_width - indent;
    std::size_t best_phrase = start, best_any = start, first_over = p.size();
    std::size_t best_whole = start;  // the furthest that leaves the phrase's rest three letters or more
    bool rest_fits = false;
    for (std::size_t i = 0; i < openings.size(); ++i) {
      const Opening& o = openings[i];
      if (o.offset <= start) continue;
      const std::string_view piece = trim_end(p.substr(start, o.offset - start));
      if (!piece.empty() && measure(piece) > room) {
        first_over = o.offset;
        break;
      }
      best_any = o.offset;
      if (o.phrase) best_phrase = o.offset;
      rest_fits = o.offset == p.size();
      if (!o.phrase) {
        std::size_t phrase_end = i + 1;
        while (phrase_end < openings.size() && !openings[phrase_end].phrase) ++phrase_end;
        const std::size_t rest_end = phrase_end < openings.size() ? openings[phrase_end].offset : p.size();
        if (letter_count(p.substr(o.offset, rest_end - o.offset)) >= 3) best_whole = o.offset;
      }
    }
    std::size_t end = p.size();
    if (!rest_fits) {
      if (best_phrase > start) {
        end = best_phrase;
      } else if (best_any > start) {
        // Inside a phrase: rather not leave one or two letters of it alone.
        end = best_whole > start ? best_whole : best_any;
        ++out.forced;
      } else {  // not even one piece fits: cut it between characters
        const std::string_view piece = trim_end(p.substr(start, first_over - start));
        end = cut_to_fit(p, start, start + std::max<std::size_t>(piece.size(), 1), room, measure);
        ++out.forced;
      }
    }
    out.lines.push_back({std::string(trim_end(p.substr(start, end - start))), indent});
    start = end;
  }
  if (out.lines.empty()) out.lines.push_back({});
  return out;
}

}  // namespace

std::vector<SetLine> set_lines(std::string_view utf8, float max_width, const MeasureText& measure, bool balance) {
  std::vector<SetLine> lines;
  const auto opportunities = line_break_opportunities(utf8);
  std::size_t begin = 0;
  std::size_t next = 0;  // the first opportunity past `begin`
  while (begin < utf8.size()) {
    // A paragraph runs to the next line break character, or to the end.
    std::size_t end = next;
    while (end < opportunities.size() && !(opportunities[end].mandatory && opportunities[end].offset < utf8.size()))
      ++end;
    const std::size_t stop = end < opportunities.size() ? opportunities[end].offset : utf8.size();
    const std::string_view p = utf8.substr(begin, stop - begin);
    if (max_width <= 0) {
      lines.push_back({std::string(trim_end(p)), 0});
    } else {
      const std::size_t marker = list_marker_end(p);
      const float hang = marker > 0 ? measure(p.substr(0, marker)) : 0;
      std::vector<std::size_t> phrases = phrase_boundaries(p);
      std::vector<Opening> openings;
      for (std::size_t i = next; i <= end && i < opportunities.size(); ++i) {
        const std::size_t at = opportunities[i].offset - begin;
        if (at <= marker && at < p.size()) continue;  // never right after "1."
        bool phrase = at >= p.size() || !is_japanese_letter(code_point_before(p, at)) ||
                      !is_japanese_letter(code_point_at(p, at)) ||
                      std::binary_search(phrases.begin(), phrases.end(), at);
        openings.push_back({at, phrase});
      }
      if (openings.empty() || openings.back().offset != p.size()) openings.push_back({p.size(), true});
      // A hang wider than half the line would leave no room for the text.
      const float usable_hang = hang * 2 < max_width ? hang : 0;
      ParagraphSetting set = set_paragraph(p, openings, usable_hang, max_width, measure);
      const std::size_t count = set.lines.size();
      if (balance && count >= 2 && count <= 3) {
        // The narrowest width that keeps as many lines and breaks no more phrases.
        float lo = max_width / static_cast<float>(count + 1), hi = max_width;
        for (int step = 0; step < 12 && hi - lo > 0.5f; ++step) {
          const float mid = (lo + hi) / 2;
          ParagraphSetting trial = set_paragraph(p, openings, usable_hang, mid, measure);
          if (trial.lines.size() == count && trial.forced <= set.forced) {
            hi = mid;
          } else {
            lo = mid;
          }
        }
        ParagraphSetting narrow = set_paragraph(p, openings, usable_hang, hi, measure);
        if (narrow.lines.size() == count && narrow.forced <= set.forced) set = std::move(narrow);
      }
      for (SetLine& l : set.lines) lines.push_back(std::move(l));
    }
    begin = stop;
    next = end + 1;
  }
  if (lines.empty()) lines.push_back({});
  // A text ending in a line break and blanks leaves nothing on its last line.
  if (lines.size() > 1 && lines.back().text.empty()) lines.pop_back();
  return lines;
}

std::vector<std::string> break_lines(std::string_view utf8, float max_width, const MeasureText& measure) {
  std::vector<std::string> out;
  for (SetLine& l : set_lines(utf8, max_width, measure)) out.push_back(std::move(l.text));
  return out;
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
