// The date endpoint's reply: a date-time that parses gives a text in the
// endpoint's own format that parses back to the same second.
#include "engine/date_time.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pm;
  const std::optional<DateTime> t = parse_date_time(fuzz::as_text(data, size));
  if (!t) return 0;
  CivilTime c = t->civil();
  if (DateTime::from_civil(c) != t) fuzz::fail("civil fields do not make the same date-time");
  const std::string text = t->text();
  const std::optional<DateTime> back = parse_date_time(text);
  c.micro = 0;
  if (!back || back != DateTime::from_civil(c)) fuzz::fail("'" + text + "' does not parse back");
  // The daily check's arithmetic over the parsed value.
  (void)(t->plus_days(1).date() - t->date()).days();
  return 0;
}
