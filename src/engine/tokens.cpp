/*
 * Splits a line into tokens, and quotes a text so that it survives the split. Each pass of
 * tokenize() skips blanks, takes an optional NAME= prefix, then reads either quoted text or a run
 * up to the next blank. The first error ends the split with the earlier tokens still in items, so
 * error has to be tested before items are used.
 */
#include "engine/tokens.h"

namespace pm {

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
}  // namespace

Tokens tokenize(std::string_view line, bool assignments) {
  Tokens out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i >= line.size()) break;
    std::string token;
    if (assignments && line[i] != '"') {
      // NAME=, then the value may be quoted like a token of its own.
      std::size_t start = i;
      while (i < line.size() && !is_blank(line[i]) && line[i] != '=') ++i;
      // The prefix goes into the token and i lands on the quote, so label="a b" continues in the
      // quoted branch and gives label=a b. With no name before '=', i is rewound and the token is
      // read as plain.
      if (i < line.size() && line[i] == '=' && i + 1 < line.size() && line[i + 1] == '"' && i > start) {
        token.assign(line.substr(start, i + 1 - start));
        ++i;
      } else {
        i = start;
      }
    }
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\') {
          if (i >= line.size() || (line[i] != '"' && line[i] != '\\')) {
            out.error = "bad escape in quoted text (only \\\" and \\\\ are allowed)";
            // A backslash that ends the line also leaves the quote open.
            out.kind = i >= line.size() ? TokenError::unterminated : TokenError::bad_escape;
            return out;
          }
          c = line[i++];
        }
        token.push_back(c);
      }
      if (!closed) {
        out.error = "unterminated quoted text";
        out.kind = TokenError::unterminated;
        return out;
      }
      if (i < line.size() && !is_blank(line[i])) {
        out.error = "quoted text must be followed by a blank";
        out.kind = TokenError::text_after_quote;
        return out;
      }
    } else {
      while (i < line.size() && !is_blank(line[i])) token.push_back(line[i++]);
    }
    out.items.push_back(std::move(token));
  }
  return out;
}

std::string quote_token(std::string_view text, bool always) {
  // Empty text needs quotes because written bare it would yield no token at all.
  bool plain = !always && !text.empty() && text.front() != '"';
  for (char c : text)
    if (is_blank(c) || c == '\n') plain = false;
  if (plain) return std::string(text);
  std::string q = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') q.push_back('\\');
    q.push_back(c);
  }
  q.push_back('"');
  return q;
}

}  // namespace pm
