/*
 * Checks the JSON reader through its public calls: DelCaracteres cuts text down to an outermost
 * bracket or quote pair, CreateJsonObject builds a Structure whose keys are found in any letter
 * case, and CreateJsonArray builds a list of values. The cases fix lenient readings that callers
 * rely on: bytes around the text are skipped, an unknown bare word reads as 0, the first of two
 * same keys is kept, and objects nested past a depth limit come back empty instead of being
 * followed.
 */
#include "json/json_reader.h"

#include <gtest/gtest.h>

#include "xbase/core/runtime_error.h"

namespace morvento::json {
namespace {

using xbase::RuntimeError;
using xbase::Value;

// With true the pair is kept, and with false it is stripped. The cut runs from the first opener to
// its matching closer, so in "xx{a{b}c}yy" the inner braces survive. Text with no pair comes back
// unchanged, and an opener that is never closed gives an empty string.
TEST(DelCaracteres, CutsToTheOutermostPair) {
  EXPECT_EQ(DelCaracteres("xx{a{b}c}yy", true), "{a{b}c}");
  EXPECT_EQ(DelCaracteres("xx{a{b}c}yy", false), "a{b}c");
  EXPECT_EQ(DelCaracteres(": \"ab\" ", true), "\"ab\"");
  EXPECT_EQ(DelCaracteres("[1,2]", false), "1,2");
  EXPECT_EQ(DelCaracteres("plain", false), "plain");
  EXPECT_EQ(DelCaracteres("{open", true), "");
}

TEST(CreateJsonObject, ReadsARequest) {
  // The object is wrapped in leading bytes, blank lines and a trailing control byte, all of which
  // must be skipped. Keys such as "ACTION" and "Folder" match the lower-case keys in the text.
  const auto o = CreateJsonObject(
      "\xEF\xBB\xBF\r\n\r\n{\"action\": \"browse\", \"folder\":\"Ventas\", \"lon\": null,"
      " \"find\": 1.50, \"quoted\": \"1.50\", \"ok\": true, \"no\": FALSE,"
      " \"fields\": [\"CCOD\",\"CRASO\"], \"cli\": {\"id\": 7}}\x1A");
  EXPECT_EQ(o->Get("ACTION").text(), "browse");
  EXPECT_EQ(o->Get("Folder").text(), "Ventas");
  EXPECT_TRUE(o->Get("lon").is_nil());
  // A null value is read as nil, yet its entry still reports the type "OBJECT".
  EXPECT_EQ(o->Find("lon")->type, "OBJECT");
  EXPECT_DOUBLE_EQ(o->Get("find").number(), 1.5);
  // Quoted digits stay text and keep their trailing zero, while the bare 1.50 above is read as the
  // number 1.5.
  EXPECT_EQ(o->Get("quoted").text(), "1.50");
  EXPECT_TRUE(o->Get("ok").logical());
  EXPECT_FALSE(o->Get("no").logical());
  const auto& fields = o->Get("fields").array();
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].text(), "CCOD");
  EXPECT_EQ(fields[1].text(), "CRASO");
  EXPECT_DOUBLE_EQ(o->Get("cli").object().Get("id").number(), 7);
  // Get on a key that is not present throws RuntimeError and returns no default.
  EXPECT_THROW(o->Get("user"), RuntimeError);
}

TEST(CreateJsonObject, DuplicateKeyFirstWins) {
  // "a" and "A" are one key under the case-free lookup, so the later 2 is dropped.
  const auto o = CreateJsonObject("{\"a\": 1, \"A\": 2}");
  EXPECT_DOUBLE_EQ(o->Get("a").number(), 1);
}

TEST(CreateJsonObject, BackslashEscapesAtTheOuterLevel) {
  const auto o = CreateJsonObject(R"({"a\"b": "x\\y", "n": "a\nb", "s": "a\/b"})");
  ASSERT_TRUE(o->Has("A\"B"));
  EXPECT_EQ(o->Get("A\"B").text(), "x\\y");
  EXPECT_EQ(o->Get("n").text(), "anb");
  EXPECT_EQ(o->Get("s").text(), "a/b");
}

TEST(CreateJsonObject, EmptyAndMalformedTexts) {
  // An empty object, empty text and non-JSON text all give an empty Structure, not an exception.
  EXPECT_EQ(CreateJsonObject("{}")->size(), 0u);
  EXPECT_EQ(CreateJsonObject("")->size(), 0u);
  EXPECT_EQ(CreateJsonObject("not json at all")->size(), 0u);
  // An unknown bare word becomes the number 0.
  EXPECT_DOUBLE_EQ(CreateJsonObject("{\"x\": abc}")->Get("x").number(), 0);
  // An empty array still makes an array value, with zero elements.
  EXPECT_EQ(CreateJsonObject("{\"e\": []}")->Get("e").array().size(), 0u);
}

TEST(CreateJsonArray, ElementKinds) {
  const auto strings = CreateJsonArray(R"(["a","b"])");
  ASSERT_EQ(strings->size(), 2u);
  EXPECT_EQ((*strings)[1].text(), "b");

  const auto logicals = CreateJsonArray("[true,false]");
  ASSERT_EQ(logicals->size(), 2u);
  EXPECT_TRUE((*logicals)[0].logical());
  EXPECT_FALSE((*logicals)[1].logical());

  const auto objects = CreateJsonArray(R"([{"cod": "A1", "cant": 2}, {"cod": "B2", "cant": 3.5}])");
  ASSERT_EQ(objects->size(), 2u);
  EXPECT_EQ((*objects)[0].object().Get("COD").text(), "A1");
  EXPECT_DOUBLE_EQ((*objects)[1].object().Get("cant").number(), 3.5);

  const auto numbers = CreateJsonArray("[1, -2.5, null]");
  ASSERT_EQ(numbers->size(), 3u);
  EXPECT_DOUBLE_EQ((*numbers)[1].number(), -2.5);
  EXPECT_DOUBLE_EQ((*numbers)[2].number(), 0);  // null becomes 0 in an array

  // Nested arrays are not tracked: their pieces become numbers.
  const auto nested = CreateJsonArray("[[1,2],3]");
  EXPECT_EQ(nested->size(), 3u);
}

}  // namespace
}  // namespace morvento::json

namespace morvento::json {
namespace {

// Twenty thousand nested objects check that the reader stops at a depth limit. The test bounds
// that limit between 10 and 100 levels and requires that the deepest level reached holds no keys.
TEST(CreateJsonObject, HostileNestingIsCutNotFollowed) {
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += "{\"a\":";
  deep += "1";
  for (int i = 0; i < 20000; ++i) deep += "}";
  const auto o = CreateJsonObject(deep);
  // The first levels are read; past the nesting limit the objects are empty.
  const xbase::Structure* level = o.get();
  int depth = 0;
  // Walks down while the key "a" holds an object, counting the levels that were actually built.
  while (level->Has("a") && level->Get("a").is_object()) {
    level = &level->Get("a").object();
    ++depth;
  }
  EXPECT_GT(depth, 10);
  EXPECT_LT(depth, 100);
  EXPECT_EQ(level->size(), 0u);
}

}  // namespace
}  // namespace morvento::json
