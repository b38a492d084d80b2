/*
 * Turns .po text into a map from msgid to msgstr and looks texts up in it. parse() walks the text
 * line by line, gathering one entry in id and str while part tells which of the two a continuation
 * string extends; the next msgid, or the end of the text, stores the entry. translate() tries the
 * whole text first, then a pattern with its digit runs numbered, and puts those digits back into
 * the message found.
 */
#include "engine/text_catalogue.h"

#include <cctype>
#include <vector>

namespace pm {

namespace {

// ASCII only, so the other bytes of UTF-8 text, full-width digits among them, pass through
// translate() as plain text.
bool digit(char c) { return c >= '0' && c <= '9'; }

// A quoted .po string's contents, unescaped; false when it is not one.
bool unquote(std::string_view s, std::string& out) {
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
  s = s.substr(1, s.size() - 2);
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // A bare quote inside means the line holds more than one string, such as "a" "b".
    if (c == '"') return false;
    if (c == '\\') {
      // The last quote was itself escaped, as in "abc\", so nothing closes the string.
      if (++i == s.size()) return false;
      switch (s[i]) {
        case 'n': c = '\n'; break;
        case 't': c = '\t'; break;
        case '"': c = '"'; break;
        case '\\': c = '\\'; break;
        default: return false;
      }
    }
    out += c;
  }
  return true;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<TextCatalogue> TextCatalogue::parse(std::string_view po, const std::string& name, std::string& error) {
  TextCatalogue catalogue;
  enum class Part { none, id, str } part = Part::none;
  std::string id, str;
  int line_number = 0, id_line = 0;
  auto fail_at = [&](int line, const std::string& why) {
    error = name + ":" + std::to_string(line) + ": " + why;
    return std::nullopt;
  };
  auto fail = [&](const std::string& why) { return fail_at(line_number, why); };
  // Ends the entry read so far; the reason when it cannot be kept.
  auto finish = [&]() -> std::string {
    if (part == Part::id) return "this msgid has no msgstr";
    // An empty id, as in a .po header, or an empty msgstr stops the test before emplace, so
    // neither counts as a duplicate.
    if (part == Part::str && !id.empty() && !str.empty() && !catalogue.entries_.emplace(id, str).second)
      return "this msgid is given twice";
    part = Part::none;
    id.clear();
    str.clear();
    return "";
  };
  std::size_t from = 0;
  while (from <= po.size()) {
    std::size_t end = po.find('\n', from);
    if (end == std::string_view::npos) end = po.size();
    const std::string_view line = trimmed(po.substr(from, end - from));
    from = end + 1;
    ++line_number;
    if (line.empty() || line.front() == '#') {
      if (end == po.size()) break;
      continue;
    }
    std::string text;
    if (line.starts_with("msgid ")) {
      // Must run before id is overwritten; a failure here concerns the previous entry, hence
      // id_line and not the current line.
      if (std::string why = finish(); !why.empty()) return fail_at(id_line, why);
      if (!unquote(trimmed(line.substr(6)), text)) return fail("msgid is not one quoted string");
      part = Part::id;
      id = std::move(text);
      id_line = line_number;
    } else if (line.starts_with("msgstr ")) {
      if (part != Part::id) return fail("msgstr without a msgid before it");
      if (!unquote(trimmed(line.substr(7)), text)) return fail("msgstr is not one quoted string");
      part = Part::str;
      str = std::move(text);
    } else if (line.front() == '"') {
      if (part == Part::none) return fail("a string that belongs to no msgid or msgstr");
      if (!unquote(line, text)) return fail("not one quoted string");
      (part == Part::id ? id : str) += text;
    } else {
      return fail("not a msgid, a msgstr, a string or a comment (plural forms and contexts are not used)");
    }
    if (end == po.size()) break;
  }
  if (std::string why = finish(); !why.empty()) return fail_at(id_line, why);
  return catalogue;
}

std::string TextCatalogue::translate(std::string_view text) const {
  if (entries_.empty()) return std::string(text);
  if (auto it = entries_.find(std::string(text)); it != entries_.end()) return it->second;
  // The numbers as arguments: "コイン:19" is looked up as "コイン:{0}".
  std::string pattern;
  std::vector<std::string_view> numbers;
  for (std::size_t i = 0; i < text.size();) {
    if (!digit(text[i])) {
      pattern += text[i++];
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && digit(text[i])) ++i;
    // Numbered by position: "3/10" becomes "{0}/{1}", with numbers holding "3" and "10".
    pattern += "{" + std::to_string(numbers.size()) + "}";
    // Kept as text, so "007" keeps its zeros.
    numbers.push_back(text.substr(start, i - start));
  }
  if (numbers.empty()) return std::string(text);
  const auto it = entries_.find(pattern);
  if (it == entries_.end()) return std::string(text);
  std::string out;
  const std::string& message = it->second;
  for (std::size_t i = 0; i < message.size(); ++i) {
    if (message[i] == '{') {
      const std::size_t close = message.find('}', i);
      if (close != std::string::npos && close > i + 1) {
        std::size_t k = 0;
        bool all_digits = true;
        for (std::size_t j = i + 1; j < close; ++j) {
          // Once k passes the count it stops growing, so a long run of digits cannot overflow it.
          if (!digit(message[j]) || k > numbers.size()) all_digits = false;
          else k = k * 10 + static_cast<std::size_t>(message[j] - '0');
        }
        // A message may reorder or repeat the numbers: "{1}: {0}" for "3/10" gives "10: 3". Braces
        // that name no number are copied as they stand.
        if (all_digits && k < numbers.size()) {
          out += numbers[k];
          i = close;
          continue;
        }
      }
    }
    out += message[i];
  }
  return out;
}

}  // namespace pm
