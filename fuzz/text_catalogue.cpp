// The texts of another language (po/LANG.po): any text is read or refused
// with a reason, and a catalogue that was read translates any text, its
// numbers included, without running past its arguments.
#include "engine/text_catalogue.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pm;
  const std::string text(fuzz::as_text(data, size));
  std::string error;
  const auto catalogue = TextCatalogue::parse(text, "en.po", error);
  if (!catalogue) {
    if (error.empty()) fuzz::fail("refused without a reason");
    return 0;
  }
  // The input's own lines as texts to show: numbers in them become arguments.
  for (std::size_t from = 0; from < text.size();) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    (void)catalogue->translate(std::string_view(text).substr(from, end - from));
    from = end + 1;
  }
  (void)catalogue->translate("コイン:19");
  return 0;
}
