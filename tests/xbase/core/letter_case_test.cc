#include "xbase/core/letter_case.h"

#include <gtest/gtest.h>

#include "xbase/core/text.h"

namespace morvento::xbase {
namespace {

struct CaseChange {
  std::string_view small;
  std::string_view capital;
  bool ansi_pair;  // false: the byte has no partner and stays under both rules
};

TEST(LetterCase, AnsiPairsWindows1252LettersAndAsciiLeavesThem) {
  const CaseChange cases[] = {
      {"a", "A", true},
      {"z", "Z", true},
      {"á"_cp1252, "Á"_cp1252, true},
      {"ñ"_cp1252, "Ñ"_cp1252, true},
      {"à"_cp1252, "À"_cp1252, true},
      {"þ"_cp1252, "Þ"_cp1252, true},
      {"ü"_cp1252, "Ü"_cp1252, true},
      {"š"_cp1252, "Š"_cp1252, true},
      {"œ"_cp1252, "Œ"_cp1252, true},
      {"ž"_cp1252, "Ž"_cp1252, true},
      {"ÿ"_cp1252, "Ÿ"_cp1252, true},
      {"÷"_cp1252, "÷"_cp1252, false},
      {"×"_cp1252, "×"_cp1252, false},
      {"ß"_cp1252, "ß"_cp1252, false},
      {"ª"_cp1252, "ª"_cp1252, false},
      {"º"_cp1252, "º"_cp1252, false},
      {"µ"_cp1252, "µ"_cp1252, false},
  };
  for (const CaseChange& c : cases) {
    SCOPED_TRACE(Cp1252ToUtf8(c.small));
    EXPECT_EQ(ToUpper(c.small, LetterCase::kAnsi), c.capital);
    EXPECT_EQ(ToLower(c.capital, LetterCase::kAnsi), c.small);
    const bool ascii_letter = static_cast<unsigned char>(c.small[0]) < 0x80;
    EXPECT_EQ(ToUpper(c.small, LetterCase::kAscii), ascii_letter ? c.capital : c.small);
    EXPECT_EQ(ToLower(c.capital, LetterCase::kAscii), ascii_letter ? c.small : c.capital);
    EXPECT_EQ(IsAnsiCasedLetter(static_cast<unsigned char>(c.small[0])),
              c.ansi_pair && !ascii_letter);
  }
  EXPECT_EQ(ToUpper("Ñandú 12 ÷ ß"_cp1252, LetterCase::kAnsi), "ÑANDÚ 12 ÷ ß"_cp1252);
  EXPECT_EQ(ToUpper("Ñandú 12 ÷ ß"_cp1252, LetterCase::kAscii), "ÑANDú 12 ÷ ß"_cp1252);
}

// Every byte: the two rules agree outside the letters above 0x7F, and under ANSI a byte that
// changes comes back with the opposite change (no letter is mapped onto a foreign one).
TEST(LetterCase, EveryByteMapsConsistently) {
  int ansi_capitals = 0;
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string upper = ToUpper(byte, LetterCase::kAnsi);
    const std::string lower = ToLower(byte, LetterCase::kAnsi);
    if (!IsAnsiCasedLetter(static_cast<unsigned char>(b))) {
      EXPECT_EQ(upper, ToUpper(byte, LetterCase::kAscii)) << b;
      EXPECT_EQ(lower, ToLower(byte, LetterCase::kAscii)) << b;
    }
    if (upper != byte) EXPECT_EQ(ToLower(upper, LetterCase::kAnsi), byte) << b;
    if (lower != byte) {
      EXPECT_EQ(ToUpper(lower, LetterCase::kAnsi), byte) << b;
      ++ansi_capitals;
    }
  }
  // A-Z, the 30 capitals of 0xC0-0xDE (0xD7 is a sign) and Š Œ Ž Ÿ.
  EXPECT_EQ(ansi_capitals, 26 + 30 + 4);
}

TEST(LetterCase, SettingValues) {
  EXPECT_EQ(ParseLetterCase("ANSI"), LetterCase::kAnsi);
  EXPECT_EQ(ParseLetterCase(" ansi "), LetterCase::kAnsi);
  EXPECT_EQ(ParseLetterCase("Ascii"), LetterCase::kAscii);
  EXPECT_EQ(ParseLetterCase(""), std::nullopt);
  EXPECT_EQ(ParseLetterCase("UTF8"), std::nullopt);
  EXPECT_EQ(ParseLetterCase(LetterCaseName(LetterCase::kAnsi)), LetterCase::kAnsi);
  EXPECT_EQ(ParseLetterCase(LetterCaseName(LetterCase::kAscii)), LetterCase::kAscii);
}

}  // namespace
}  // namespace morvento::xbase
