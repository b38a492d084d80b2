#include "render/phrase_breaks.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/utf8.h"

namespace pm {

extern const char* const kPhraseModelJapanese;  // generated from assets/text/phrases_ja.json

namespace {

// The model's feature groups: which characters around the gap before
// character i each one looks at, as [from, to) relative to i.
struct Feature {
  const char* name;
  int from, to;
};
constexpr std::array<Feature, 13> kFeatures{{
    {"UW1", -3, -2}, {"UW2", -2, -1}, {"UW3", -1, 0}, {"UW4", 0, 1}, {"UW5", 1, 2}, {"UW6", 2, 3},
    {"BW1", -2, 0}, {"BW2", -1, 1}, {"BW3", 0, 2},
    {"TW1", -3, 0}, {"TW2", -2, 1}, {"TW3", -1, 2}, {"TW4", 0, 3},
}};

// One to three code points (21 bits each) packed into one number: each group
// holds keys of one length, so a group's keys never collide.
std::uint64_t pack(const char32_t* cps, std::size_t n) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < n; ++i) key = (key << 21) | (static_cast<std::uint64_t>(cps[i]) & 0x1FFFFF);
  return key;
}

struct PhraseModel {
  std::array<std::unordered_map<std::uint64_t, int>, kFeatures.size()> weights;
  double base = 0;  // minus half of every weight: the score of a gap no feature matches
  bool loaded = false;
};

// The model file is one object of feature groups, each an object of
// character strings to whole numbers; nothing else is read.
class ModelReader {
 public:
  explicit ModelReader(std::string_view text) : text_(text) {}

  bool read(PhraseModel& model) {
    long long total = 0;
    if (!take('{')) return false;
    while (!take('}')) {
      std::string group;
      if (!string(group) || !take(':') || !take('{')) return false;
      std::size_t slot = kFeatures.size();
      for (std::size_t f = 0; f < kFeatures.size(); ++f)
        if (group == kFeatures[f].name) slot = f;
      while (!take('}')) {
        std::string key;
        long long value = 0;
        if (!string(key) || !take(':') || !number(value)) return false;
        total += value;
        const auto cps = code_points(key);
        const auto width = static_cast<std::size_t>(slot < kFeatures.size() ? kFeatures[slot].to - kFeatures[slot].from : 0);
        if (slot < kFeatures.size() && cps.size() == width) model.weights[slot][pack(cps.data(), cps.size())] = static_cast<int>(value);
        take(',');
      }
      take(',');
    }
    model.base = -0.5 * static_cast<double>(total);
    return true;
  }

 private:
  void blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
      ++at_;
  }
  bool take(char c) {
    blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool string(std::string& out) {
    if (!take('"')) return false;
    const std::size_t end = text_.find('"', at_);
    if (end == std::string_view::npos) return false;
    out.assign(text_.substr(at_, end - at_));
    at_ = end + 1;
    return valid_utf8(out);
  }
  bool number(long long& out) {
    blanks();
    bool negative = take('-');
    const std::size_t start = at_;
    out = 0;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') out = out * 10 + (text_[at_++] - '0');
    if (negative) out = -out;
    return at_ > start;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

const PhraseModel& model() {
  static const PhraseModel m = [] {
    PhraseModel out;
    out.loaded = ModelReader(kPhraseModelJapanese).read(out);
    if (!out.loaded) out = PhraseModel{};
    return out;
  }();
  return m;
}

}  // namespace

bool is_japanese_letter(char32_t c) {
  return (c >= 0x3000 && c <= 0x30FF) ||  // punctuation, hiragana, katakana
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF);  // full-width forms
}

std::vector<std::size_t> phrase_boundaries(std::string_view utf8) {
  std::vector<std::size_t> out;
  const PhraseModel& m = model();
  if (!m.loaded || !valid_utf8(utf8)) return out;
  const auto cps = code_points(utf8);
  // Byte offset of each code point, and of the end.
  std::vector<std::size_t> offsets;
  offsets.reserve(cps.size() + 1);
  for (std::size_t at = 0; at < utf8.size(); ++at)
    if ((static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80) offsets.push_back(at);
  offsets.push_back(utf8.size());
  const int n = static_cast<int>(cps.size());
  for (int i = 1; i < n; ++i) {
    double score = m.base;
    for (std::size_t f = 0; f < kFeatures.size(); ++f) {
      const int from = i + kFeatures[f].from, to = i + kFeatures[f].to;
      if (from < 0 || to > n) continue;  // a window off either end matches nothing
      const auto& group = m.weights[f];
      const std::uint64_t key = pack(cps.data() + from, static_cast<std::size_t>(to - from));
      if (const auto hit = group.find(key); hit != group.end()) score += hit->second;
    }
    if (score > 0) out.push_back(offsets[static_cast<std::size_t>(i)]);
  }
  return out;
}

}  // namespace pm
