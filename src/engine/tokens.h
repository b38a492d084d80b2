// One tokenizer for every line-based text of the engine: scene files, driver
// scripts and the config file. Tokens are separated by blanks; a token in double
// quotes may hold blanks, with \" and \\ as its only escapes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pm {

enum class TokenError { none, bad_escape, unterminated, text_after_quote };

struct Tokens {
  std::vector<std::string> items;
  std::string error;  // non-empty when the line could not be split
  TokenError kind = TokenError::none;
};

// With `assignments`, an unquoted token may end in quoted text after its
// first '=': `label="two words"` is the one token `label=two words` (scene
// files pass template and part parameters this way).
Tokens tokenize(std::string_view line, bool assignments = false);

// Quotes `text` when it needs it so that tokenize() gives it back unchanged;
// `always` quotes it anyway (a line's first token that begins with '#' would
// read back as a comment).
std::string quote_token(std::string_view text, bool always = false);

}  // namespace pm
