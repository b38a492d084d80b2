// The stored coin balance: whatever a text reads as, its coin text reads back
// as exactly that balance, and the readout can be made.
#include "data/coins.h"
#include "engine/log.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pm;
  Log log;
  const std::optional<double> balance = data::read_coin_text(fuzz::as_text(data, size), &log);
  if (!balance) return 0;
  const std::string text = data::coin_text(*balance);
  const std::optional<double> back = data::read_coin_text(text, &log);
  if (!back || *back != *balance) fuzz::fail("coin text '" + text + "' does not read back as its balance");
  (void)data::coin_readout(*balance);
  return 0;
}
