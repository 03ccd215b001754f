#include "json/json_text.h"

#include <gtest/gtest.h>

namespace morvento::json {
namespace {

TEST(JsonFormat, EscapesBackslashesThenQuotes) {
  EXPECT_EQ(JsonFormat("a\\b\"c"), "a\\\\b\\\"c");
  EXPECT_EQ(JsonFormat("\\\"").size(), 4u);
  EXPECT_EQ(JsonFormat("plain \xE1\xF1"), "plain \xE1\xF1");  // bytes above 127 pass
}

TEST(JsonFormat, ControlBytesAreEscapedSoAnswersStayJson) {
  EXPECT_EQ(JsonFormat("a\r\nb\tc"), "a\\r\\nb\\tc");
  EXPECT_EQ(JsonFormat(std::string("x\x01\x1Fy\0", 5)), "x\\u0001\\u001Fy\\u0000");
}

TEST(JsonToDate, ReadsTheFirstTenCharacters) {
  EXPECT_EQ(JsonToDate("2024-05-31T10:00:00Z"), xbase::Date::FromCivil(2024, 5, 31));
  EXPECT_EQ(JsonToDate("2024-05-31"), xbase::Date::FromCivil(2024, 5, 31));
  EXPECT_TRUE(JsonToDate("2024-02-30").empty());
  EXPECT_TRUE(JsonToDate("31/05/2024").empty());
  EXPECT_TRUE(JsonToDate("").empty());
}

}  // namespace
}  // namespace morvento::json
