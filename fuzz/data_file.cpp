// Authored data files: a text is read or refused with "FILE:LINE: ..."; a
// file that was read writes out as text that reads back to the same text, and
// its templates expand or are refused.
#include "engine/datafile.h"
#include "engine/scene_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pm;
  DataFile file = parse_data_file(fuzz::as_text(data, size), "file");
  if (!file.error.empty()) {
    if (!file.error.starts_with("file:")) fuzz::fail("an error that names no line: " + file.error);
    return 0;
  }
  const std::string text = write_data_file(file);
  DataFile again = parse_data_file(text, "file");
  if (!again.error.empty()) fuzz::fail("the written file is refused: " + again.error);
  if (write_data_file(again) != text) fuzz::fail("the written file does not read back the same");
  (void)expand_templates(file);
  return 0;
}
