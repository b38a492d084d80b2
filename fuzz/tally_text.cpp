// The stored prize tally: any text reads as 200 entries, and the text built
// from them reads back as the same tally.
#include "data/tally.h"
#include "engine/log.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pm;
  Log log;
  const data::Tally tally = data::parse_tally_text(fuzz::as_text(data, size), &log);
  const std::string text = data::build_tally_text(tally);
  Log again;
  if (data::parse_tally_text(text, &again) != tally)
    fuzz::fail("the built tally text does not read back: " + text);
  if (!again.lines().empty()) fuzz::fail("the built tally text was reported as bad: " + again.lines().front());
  if (data::split_fields(text).size() != data::kTallySize + 1) fuzz::fail("the built tally text has the wrong field count");
  return 0;
}
