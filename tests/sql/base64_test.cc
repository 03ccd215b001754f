/*
 * Checks the base64 encoder and decoder against the standard short vectors, a round trip over
 * prefixes of the full byte range, and the zero-separated user and password string.
 */
#include "sql/base64.h"

#include <gtest/gtest.h>

namespace morvento::sql {
namespace {

TEST(Base64, EncodesRfc4648Vectors) {
  EXPECT_EQ(HbBase64("Man"), "TWFu");
  EXPECT_EQ(HbBase64("Ma"), "TWE=");
  EXPECT_EQ(HbBase64("M"), "TQ==");
  EXPECT_EQ(HbBase64(""), "");
  EXPECT_EQ(HbBase64(std::string("\xFF\x00", 2)), "/wA=");
  // The second argument limits the input to its first four bytes, so only "foob" is encoded and
  // padded.
  EXPECT_EQ(HbBase64("foobar", 4), "Zm9vYg==");
}

TEST(Base64, Decodes) {
  struct Case {
    const char* text;
    std::string bytes;
  };
  // Spaces and line breaks inside the text are skipped, while a length that is not a whole group
  // of four, or a character outside the alphabet, gives an empty result rather than partial bytes.
  const Case cases[] = {
      {"TWFu", "Man"}, {"TWE=", "Ma"}, {"TQ==", "M"}, {"TW Fu\r\n", "Man"},
      {"TWF", ""},     {"TW*u", ""},   {"", ""},      {"/wA=", std::string("\xFF\x00", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HbBase64Decode(c.text), c.bytes);
  }
}

TEST(Base64, RoundTripsEveryByte) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  // Prefix lengths are 0, 37, 74, … 222, whose remainders mod 3 cycle through 0, 1 and 2, so each
  // padding case is round-tripped.
  for (std::size_t n = 0; n <= all.size(); n += 37) {
    const std::string part = all.substr(0, n);
    EXPECT_EQ(HbBase64Decode(HbBase64(part)), part);
  }
}

TEST(BuildUserPassString, ZeroSeparatedFields) {
  // Each field is preceded by a zero byte, so two empty fields still leave both separators.
  EXPECT_EQ(BuildUserPassString("ab", "cd"), std::string("\0ab\0cd", 6));
  EXPECT_EQ(BuildUserPassString("", ""), std::string("\0\0", 2));
}

}  // namespace
}  // namespace morvento::sql
