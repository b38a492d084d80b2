// A replay file: any text is read or refused with a message naming its line;
// a file that was read writes out as text that reads back to the same text.
#include "app/replay.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pm;
  std::string error;
  const auto visits = app::read_replays(fuzz::as_text(data, size), error);
  if (!visits) {
    if (error.empty()) fuzz::fail("a refused replay without a message");
    return 0;
  }
  std::string text;
  for (const app::Replay& r : *visits) text += app::write_replay(r);
  const auto again = app::read_replays(text, error);
  if (!again) fuzz::fail("a written replay is refused: " + error);
  std::string twice;
  for (const app::Replay& r : *again) twice += app::write_replay(r);
  if (twice != text) fuzz::fail("a written replay does not read back as itself");
  return 0;
}
