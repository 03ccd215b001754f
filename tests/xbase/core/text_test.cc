/*
 * Checks the compile-time code-page literals, conversion between Windows-1252, code page 850 and
 * UTF-8, and the trimming, padding, case and replacement helpers.
 */
#include "xbase/core/text.h"

#include <gtest/gtest.h>

namespace morvento::xbase {
namespace {

TEST(FixedText, AccentsAreWindows1252Bytes) {
  constexpr std::string_view kInvalid = "inválida"_cp1252;
  // The source text is UTF-8, where the accented letter takes two bytes; the literal stores it as
  // one byte, so eight letters make eight bytes.
  ASSERT_EQ(kInvalid.size(), 8u);
  EXPECT_EQ(static_cast<unsigned char>(kInvalid[3]), 0xE1);

  constexpr std::string_view kClave = "Error. No está archivo Clave.Cfg."_cp1252;
  EXPECT_EQ(kClave, std::string_view("Error. No est\xE1 archivo Clave.Cfg."));

  // Characters of the 0x80..0x9F block map to their Windows-1252 bytes.
  EXPECT_EQ("€“”"_cp1252, std::string_view("\x80\x93\x94"));
  EXPECT_EQ("Nº ñ"_cp1252, std::string_view("N\xBA \xF1"));
}

TEST(FixedText, CodePage850Bytes) {
  EXPECT_EQ("á"_cp850, std::string_view("\xA0"));
  EXPECT_EQ("Ñº"_cp850, std::string_view("\xA5\xA7"));
  EXPECT_EQ("ó"_cp850, std::string_view("\xA2"));
}

TEST(CodePageConversion, RoundTripsSpanishLetters) {
  const std::string cp1252 = std::string("\xE1\xE9\xED\xF3\xFA\xF1\xD1\xBA\xAA", 9);
  // Each of the nine bytes has its own code page 850 byte, and converting back gives the original
  // string, so these letters survive the round trip.
  const std::string cp850 = Cp1252ToCp850(cp1252);
  EXPECT_EQ(cp850, std::string("\xA0\x82\xA1\xA2\xA3\xA4\xA5\xA7\xA6", 9));
  EXPECT_EQ(Cp850ToCp1252(cp850), cp1252);
  // A box-drawing character of code page 850 has no Windows-1252 byte.
  EXPECT_EQ(Cp850ToCp1252("\xC4"), "?");
  EXPECT_EQ(Cp1252ToUtf8("inv\xE1lida"), "inválida");
}

TEST(TextHelpers, TrimPadAndCase) {
  EXPECT_EQ(RTrim("  ab  "), "  ab");
  EXPECT_EQ(LTrim("  ab  "), "ab  ");
  EXPECT_EQ(AllTrim("  ab  "), "ab");
  EXPECT_EQ(AllTrim("   "), "");
  EXPECT_EQ(Upper("abc\xE1z"), "ABC\xE1Z");  // only ASCII letters change
  EXPECT_EQ(Lower("ABC"), "abc");
  EXPECT_EQ(PadRight("ab", 4), "ab  ");
  // PadRight also cuts text that is longer than the width.
  EXPECT_EQ(PadRight("abcdef", 4), "abcd");
  EXPECT_EQ(PadLeft("7", 3, '0'), "007");
  EXPECT_EQ(ReplaceAll("posfile/pos.json", "pos", "res"), "resfile/res.json");
  // An empty search string leaves the text unchanged instead of inserting the replacement between
  // every pair of characters.
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
}

}  // namespace
}  // namespace morvento::xbase
