/*
 * Fixes the exact text of the JSON writers. JsonFormat escapes text for use inside a quoted
 * string, JsonNumber prints a double with fixed decimals or the word null, and JsonToDate reads a
 * leading year-month-day into a Date or gives an empty one.
 */
#include "json/json_text.h"

#include <limits>

#include <gtest/gtest.h>

namespace morvento::json {
namespace {

TEST(JsonFormat, EscapesBackslashesThenQuotes) {
  // Backslashes are doubled before quotes are escaped, so the backslash added before a quote is
  // not doubled again: the two bytes \" become four.
  EXPECT_EQ(JsonFormat("a\\b\"c"), "a\\\\b\\\"c");
  EXPECT_EQ(JsonFormat("\\\"").size(), 4u);
  EXPECT_EQ(JsonFormat("plain \xE1\xF1"), "plain \xE1\xF1");  // bytes above 127 pass
}

TEST(JsonFormat, ControlBytesAreEscapedSoAnswersStayJson) {
  EXPECT_EQ(JsonFormat("a\r\nb\tc"), "a\\r\\nb\\tc");
  EXPECT_EQ(JsonFormat(std::string("x\x01\x1Fy\0", 5)), "x\\u0001\\u001Fy\\u0000");
}

TEST(JsonNumber, FitsTheFieldOrIsWrittenWholeNeverAsAsterisks) {
  struct Case {
    double value;
    int width;
    const char* text;
  };
  // The width never cuts a number: a value wider than the field is printed whole. -0.001 rounds to
  // 0.00 with no sign. Very large values, infinity and NaN print null.
  const Case cases[] = {
      {-1500.5, 15, "-1500.50"},
      {0.005, 15, "0.01"},
      {-0.001, 15, "0.00"},
      {123456789012.34, 15, "123456789012.34"},    // exactly the field
      {1234567890123.45, 15, "1234567890123.45"},  // one digit more than the field
      {-1e20, 20, "-100000000000000000000.00"},
      {0x1p100, 15, "1267650600228229401496703205376.00"},  // 2 to the 100th, exactly
      {1e35, 15, "null"},
      {-1e300, 20, "null"},
      {std::numeric_limits<double>::infinity(), 15, "null"},
      {std::numeric_limits<double>::quiet_NaN(), 15, "null"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JsonNumber(c.value, c.width, 2), c.text) << c.value;
  }
}

TEST(JsonToDate, ReadsTheFirstTenCharacters) {
  EXPECT_EQ(JsonToDate("2024-05-31T10:00:00Z"), xbase::Date::FromCivil(2024, 5, 31));
  EXPECT_EQ(JsonToDate("2024-05-31"), xbase::Date::FromCivil(2024, 5, 31));
  // An impossible day such as February 30 gives an empty date rather than rolling over into March.
  EXPECT_TRUE(JsonToDate("2024-02-30").empty());
  EXPECT_TRUE(JsonToDate("31/05/2024").empty());
  EXPECT_TRUE(JsonToDate("").empty());
}

}  // namespace
}  // namespace morvento::json
