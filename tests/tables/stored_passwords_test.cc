#include "tables/stored_passwords.h"

#include <gtest/gtest.h>

namespace morvento::tables {
namespace {

// The stored form of a character: (code + 23) * 7 in three digits.
std::string StoredDigits(std::string_view password) {
  std::string out;
  for (char c : password) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03d", (static_cast<unsigned char>(c) + 23) * 7);
    out += buf;
  }
  return out;
}

TEST(ArmaClave, DecodesSixCharactersAndIgnoresTheRest) {
  const std::string digits = StoredDigits("ABC123");
  ASSERT_EQ(digits.size(), 18u);
  EXPECT_EQ(digits.substr(0, 3), "616");  // ('A' + 23) * 7
  EXPECT_EQ(ArmaClave(digits), "ABC123");
  EXPECT_EQ(ArmaClave(digits + "999999"), "ABC123");
}

TEST(Encriptar, FactorAndMarkerComeFromTheKey) {
  // "B" is 66 = 6 * 11: the factor is 11 and the marker "G" (11 + 60).
  const std::string scrambled = Encriptar("Ab", "B");
  EXPECT_EQ(scrambled, "G2CB436");  // 'A' 65*11 = 0x2CB, 'b' 98*11 = 0x436
  EXPECT_EQ(Decriptar(scrambled), "Ab");
  EXPECT_EQ(Encriptar("", "B"), "G");
  EXPECT_EQ(Decriptar("G"), "");
}

TEST(Encriptar, RoundTripsUnderAnyKey) {
  const char* keys[] = {"", "Z", "FENNICBORVEL", "key-0123456789"};
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    const std::string scrambled = Encriptar("s3cret Pass!", key);
    EXPECT_GE(scrambled[0], 'G');
    EXPECT_LE(scrambled[0], 'Q');
    EXPECT_EQ(Decriptar(scrambled), "s3cret Pass!");
  }
}

TEST(Decriptar, DamagedTextsGiveNothing) {
  EXPECT_EQ(Decriptar("G000"), "");     // a zero group
  EXPECT_EQ(Decriptar("G2CBXYZ"), "");  // not hexadecimal
  EXPECT_EQ(Decriptar(""), "");
  EXPECT_EQ(Decriptar("\x01"
                      "2CB"),
            "");  // a marker below any factor
}

}  // namespace
}  // namespace morvento::tables
