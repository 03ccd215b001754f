/*
 * Checks fixed-width number text: rounding half away from zero at the given decimals, right
 * alignment within the width, asterisks over the whole width when the rounded text does not fit,
 * the trimmed and comma forms, and the rounding and parsing helpers beneath them.
 */
#include "xbase/core/number_format.h"

#include <gtest/gtest.h>

namespace morvento::xbase {
namespace {

struct FormatCase {
  double value;
  int width;
  int decimals;
  const char* expected;
};

TEST(FormatNumber, FixedFieldRoundingAndOverflow) {
  // Overflow is judged after rounding: 99.995 at two decimals becomes 100.00, six characters for a
  // width of five, so it prints as five asterisks.
  const FormatCase cases[] = {
      {1.5, 10, 2, "      1.50"},
      {2.345, 8, 2, "    2.35"},   // half away from zero
      {-2.345, 8, 2, "   -2.35"},  // negatives too
      {1.005, 6, 2, "  1.01"},     // the typed value, not its binary neighbour
      {0.5, 3, 0, "  1"},
      {-0.5, 3, 0, " -1"},
      {2.5, 3, 0, "  3"},
      {-0.001, 6, 2, "  0.00"},  // no sign on a zero
      {123456, 5, 0, "*****"},   // does not fit
      {99.995, 5, 2, "*****"},   // rounding makes it too wide
      {-12.5, 5, 1, "-12.5"},
      {-12.5, 4, 1, "****"},
      {1234567.891, 20, 2, "          1234567.89"},
      {0, 4, 2, "0.00"},
      {1e300, 10, 2, "**********"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(FormatNumber(c.value, c.width, c.decimals), c.expected);
  }
}

TEST(FormatNumber, TrimmedAndCommaForms) {
  EXPECT_EQ(FormatNumberTrimmed(1234.5, 20, 2), "1234.50");
  EXPECT_EQ(FormatNumberTrimmed(-3, 18, 3), "-3.000");
  EXPECT_EQ(FormatNumberComma(1234.5, 20, 2), "1234,50");
  // On overflow the trimmed form still fills the whole width with asterisks instead of trimming
  // them.
  EXPECT_EQ(FormatNumberTrimmed(1e20, 15, 2), "***************");
}

TEST(RoundHalfAway, Values) {
  // 2.675 is stored just below the half in binary, yet it rounds up to 2.68.
  EXPECT_DOUBLE_EQ(RoundHalfAway(2.675, 2), 2.68);
  EXPECT_DOUBLE_EQ(RoundHalfAway(-2.675, 2), -2.68);
  EXPECT_DOUBLE_EQ(RoundHalfAway(1.23456789, 5), 1.23457);
  EXPECT_DOUBLE_EQ(RoundHalfAway(0.49999, 0), 0);
}

TEST(ParseDecimal, StopsAtTheFirstOtherCharacter) {
  EXPECT_DOUBLE_EQ(ParseDecimal("1.50"), 1.5);
  // Leading blanks are skipped, and text without digits ("null", "" or a lone sign) reads as 0.
  EXPECT_DOUBLE_EQ(ParseDecimal("  -12.25xyz"), -12.25);
  EXPECT_DOUBLE_EQ(ParseDecimal("+7"), 7);
  EXPECT_DOUBLE_EQ(ParseDecimal("12."), 12);
  EXPECT_DOUBLE_EQ(ParseDecimal(".5"), 0.5);
  EXPECT_DOUBLE_EQ(ParseDecimal("null"), 0);
  EXPECT_DOUBLE_EQ(ParseDecimal(""), 0);
  EXPECT_DOUBLE_EQ(ParseDecimal("-"), 0);
}

}  // namespace
}  // namespace morvento::xbase
