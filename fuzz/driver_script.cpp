// Driver scripts: any text runs to its end, fails an expectation or stops
// with a script error naming its line; never a crash or a stall. Each input
// is a new driver on a new launch of one engine, with a limit of frames so
// that `wait 36000` costs no more than a short script (four seconds of play
// reach a win through `touch`, and keep an input to tens of milliseconds).
#include <ostream>
#include <sstream>

#include "app/driver.h"
#include "game_host.h"

namespace {
constexpr long kFramesPerInput = 240;  // four seconds of play

// Discards what the driver prints.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pm;
  static fuzz::GameHost host(PURUMOCHI_RESOURCE_DIR);
  static NullBuffer null_buffer;
  static std::ostream null_out(&null_buffer);
  Engine& engine = host.launch();
  std::istringstream script{std::string(fuzz::as_text(data, size))};
  std::ostringstream err;
  app::Driver driver(engine, null_out, err);
  driver.limit_frames(kFramesPerInput);
  const int code = driver.run(script, "script");
  if (code != app::Driver::kPassed && !err.str().starts_with("script:"))
    fuzz::fail("a failed script without its line: " + err.str());
  return 0;
}
