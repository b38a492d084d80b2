// The one tokenizer of scene files, driver scripts and the config file: a
// line splits or is refused, and quoting its tokens gives the same tokens back.
#include "engine/tokens.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pm;
  const std::string_view line = fuzz::as_text(data, size);
  (void)tokenize(line, true);
  const Tokens tokens = tokenize(line);
  if (!tokens.error.empty()) {
    if (tokens.kind == TokenError::none) fuzz::fail("an error without a kind: " + tokens.error);
    return 0;
  }
  std::string joined;
  for (const std::string& item : tokens.items) {
    const Tokens one = tokenize(quote_token(item));
    if (!one.error.empty() || one.items.size() != 1 || one.items[0] != item)
      fuzz::fail("quote_token does not give back '" + item + "'");
    joined += quote_token(item) + " ";
  }
  if (tokenize(joined).items != tokens.items) fuzz::fail("the quoted line does not split the same way");
  return 0;
}
