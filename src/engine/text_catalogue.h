// The texts of one language other than Japanese, the language the game is
// written in: a gettext catalogue (po/LANG.po) whose msgids are the Japanese
// texts as the scenes and the code write them. A text made of pieces and
// numbers ("コイン:19") is one message whose numbers are its arguments:
// msgid "コイン:{0}", msgstr "Coins: {0}". Texts are looked up when they are
// drawn, so the game and the scenario driver keep reading Japanese.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pm {

class TextCatalogue {
 public:
  // The msgid/msgstr pairs of a .po file's text. An entry with an empty
  // msgstr is left out (the Japanese stays). nullopt, with `error` as
  // "NAME:LINE: ...", when the text is not such a file.
  static std::optional<TextCatalogue> parse(std::string_view po, const std::string& name, std::string& error);

  // `text` in the catalogue's language: its own entry, or else the entry in
  // which {0}, {1}, ... stand for the runs of digits in `text`, in order;
  // `text` itself when there is neither.
  std::string translate(std::string_view text) const;
  std::size_t size() const { return entries_.size(); }
  bool has(std::string_view msgid) const { return entries_.contains(std::string(msgid)); }

 private:
  std::unordered_map<std::string, std::string> entries_;
};

}  // namespace pm
