#include "business/code_counter.h"

#include <gtest/gtest.h>

namespace morvento::business {
namespace {

TEST(CodeCounterTest, NextCodes) {
  struct Case {
    std::string code;
    std::string next;
  };
  const Case cases[] = {
      {"0009", "000:"},
      {"00A", "00B"},
      {" ", "!"},
      {"!", "#"},  // 34, the double quote, is skipped
      {"&", "("},  // 39, the apostrophe
      {"[", "]"},  // 92, the backslash
      {"0\xFE", "1 "},
      {"0\xFE\xFE", "1  "},
      {"A\x21\xFE", "A# "},  // the carry skips the quote too
      {"\xFE\xFE", "  "},    // the carry out of the first character is dropped
      {"\xFD", "\xFE"},
      {"\xFF", " "},  // a byte past the counter's range wraps like 254
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Incremi(c.code), c.next);
  }
}

TEST(CodeCounterTest, AFullCycleNeverProducesAQuoteAndKeepsTheLength) {
  std::string code = "  ";
  int steps = 0;
  do {
    code = Incremi(code);
    ++steps;
    ASSERT_EQ(code.size(), 2u);
    for (char c : code) {
      EXPECT_NE(c, '"');
      EXPECT_NE(c, '\'');
      EXPECT_NE(c, '\\');
    }
  } while (code != "  " && steps < 100000);
  // 223 bytes from 32 to 254, three of them skipped: 220 per place.
  EXPECT_EQ(steps, 220 * 220);
}

}  // namespace
}  // namespace morvento::business
