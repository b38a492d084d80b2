#include "engine/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A typed text in the log stays on one line, in the order it was typed, and short.
TEST(TextForLog, EscapesWhatCouldSplitForgeOrReorderALine) {
  struct Case {
    std::string text, logged;
  };
  const Case cases[] = {
      {"もち太郎", "もち太郎"},
      {"a\nERROR forged line", "a\\nERROR forged line"},
      {"a\r\tb", "a\\r\\tb"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"back\\slash", "back\\\\slash"},
      {"evil\u202Egnp.exe", "evil\\u{202e}gnp.exe"},
      {"a\u2066b\u2069", "a\\u{2066}b\\u{2069}"},
      {"a\u2028b", "a\\u{2028}b"},
      {"mo\xc2\x85" "chi", "mo\\u{85}chi"},
      {"mo\xff" "chi", "mo\\xffchi"},
  };
  for (const Case& c : cases) EXPECT_EQ(pm::text_for_log(c.text), c.logged) << testing::PrintToString(c.text);

  std::string long_name;
  for (int i = 0; i < 30; ++i) long_name += "餅";  // 90 bytes
  const std::string logged = pm::text_for_log(long_name);
  std::string kept;
  for (int i = 0; i < 21; ++i) kept += "餅";  // cut between characters, never inside one
  EXPECT_EQ(logged, kept + "…(90 bytes)");
  EXPECT_EQ(pm::text_for_log(std::string(1'000'000, 'x')), std::string(64, 'x') + "…(1000000 bytes)");
  EXPECT_EQ(pm::text_for_log(std::string(64, 'x')), std::string(64, 'x'));
}

}  // namespace
