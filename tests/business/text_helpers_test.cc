// ALFQ and the base-64 digits of short keys.
#include <gtest/gtest.h>

#include "business/alpha_digits.h"
#include "business/quote_escape.h"

namespace morvento::business {
namespace {

TEST(QuoteEscapeTest, DoublesBackslashesThenQuotes) {
  struct Case {
    std::string text;
    std::string quote;
    std::string expected;
  };
  // Backslashes are doubled before quotes, so in a\'b the backslash becomes two and then the quote
  // two; an empty quote doubles only backslashes, and other quote marks stay.
  const Case cases[] = {
      {"O'Brien", "'", "O''Brien"},
      {"C:\\dir\\", "", "C:\\\\dir\\\\"},
      {"a\\'b", "'", "a\\\\''b"},
      {"say \"hi\"", "\"", "say \"\"hi\"\""},
      {"say \"hi\"", "'", "say \"hi\""},
      {"", "'", ""},
      {"''", "'", "''''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Alfq(c.text, c.quote), c.expected);
  }
  // Only character values are escaped; numbers and nil pass through unchanged.
  EXPECT_EQ(AlfqValue(xbase::Value("it's"), "'").text(), "it''s");
  EXPECT_DOUBLE_EQ(AlfqValue(xbase::Value(12.5), "'").number(), 12.5);
  EXPECT_TRUE(AlfqValue(xbase::Value(), "'").is_nil());
}

TEST(AlphaDigitsTest, Digits) {
  // Digits 0 to 63 map to 0-9, A-Z, a-z, # and $; anything outside gives an empty string.
  const std::pair<int, std::string> cases[] = {{0, "0"},  {9, "9"},  {10, "A"}, {35, "Z"},
                                               {36, "a"}, {61, "z"}, {62, "#"}, {63, "$"},
                                               {64, ""},  {-1, ""}};
  for (const auto& [digit, symbol] : cases) {
    SCOPED_TRACE(digit);
    EXPECT_EQ(SymAlfa(digit), symbol);
  }
}

TEST(AlphaDigitsTest, NumbersInBase64) {
  // Trace: 100 is 1×64+36, digits 1 and a. Leading spaces, fraction and sign are dropped, only
  // leading digits are read, and the largest value, 2^64-1, is F then ten $.
  const std::pair<std::string, std::string> cases[] = {
      {"0", "0"},
      {"", "0"},
      {"63", "$"},
      {"64", "10"},
      {"4095", "$$"},
      {"4096", "100"},
      {"  100", "1a"},
      {"100.9", "1a"},
      {"-100", "1a"},
      {"12abc", "C"},
      {"abc", "0"},
      {"18446744073709551615", "F$$$$$$$$$$"},
      {"99999999999999999999999", "F$$$$$$$$$$"},  // saturates, never wraps
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Deci2Alfa(text), expected);
  }
}

}  // namespace
}  // namespace morvento::business
