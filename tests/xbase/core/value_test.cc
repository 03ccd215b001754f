/*
 * Checks the Value type: text comparison by `=` with its prefix rule and by exact `==`, byte order
 * of text, type letters, comparisons across kinds, arrays shared between copies, emptiness, and
 * member lookup in a Structure.
 */
#include "xbase/core/value.h"

#include <gtest/gtest.h>

#include "xbase/core/runtime_error.h"
#include "xbase/core/structure.h"

namespace morvento::xbase {
namespace {

TEST(TextComparison, PrefixUnlessExact) {
  struct Case {
    const char* left;
    const char* right;
    bool equal;  // `=`
    bool exact;  // `==`
  };
  // Under `=` the left side matches when it begins with the whole right side, so "medavalorX"
  // equals "medavalor" but not the reverse, and an empty right side matches any text; `==` needs
  // the same bytes, trailing blanks included.
  const Case cases[] = {
      {"medavalorX", "medavalor", true, false},
      {"medavalor", "medavalorX", false, false},
      {"Browse", "browse", false, false},  // case-sensitive
      {"anything", "", true, false},       // an empty right side matches everything
      {"", "", true, true},
      {"", "a", false, false},
      {"ab ", "ab", true, false},  // trailing blanks are not ignored by ==
      {"ab", "ab", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.left) + " vs " + c.right);
    EXPECT_EQ(ValuesEqual(Value(c.left), Value(c.right)), c.equal);
    EXPECT_EQ(ValuesExactlyEqual(Value(c.left), Value(c.right)), c.exact);
  }
}

TEST(TextComparison, OrderIsUnsignedBytesWithThePrefixRule) {
  EXPECT_LT(CompareText("abc", "abd"), 0);
  // CompareText gives 0 once the right side runs out, the same prefix rule as `=`.
  EXPECT_EQ(CompareText("abc", "ab"), 0);  // the right side is exhausted first
  EXPECT_LT(CompareText("ab", "abc"), 0);
  EXPECT_GT(CompareText("\xE1", "z"), 0);  // 0xE1 sorts after ASCII
}

TEST(Value, KindsAndComparisons) {
  EXPECT_EQ(Value().type_letter(), 'U');
  EXPECT_EQ(Value("x").type_letter(), 'C');
  EXPECT_EQ(Value(1.5).type_letter(), 'N');
  EXPECT_EQ(Value(Date::FromCivil(2024, 1, 1)).type_letter(), 'D');
  EXPECT_EQ(Value(true).type_letter(), 'L');
  EXPECT_EQ(Value::NewArray().type_letter(), 'A');
  EXPECT_EQ(Value(std::make_shared<Structure>()).type_letter(), 'O');

  // Numbers compare by value whether built from an integer or a double; an undefined value equals
  // only another undefined one, and text against a number raises instead of answering false.
  EXPECT_TRUE(ValuesEqual(Value(2), Value(2.0)));
  EXPECT_LT(CompareValues(Value(Date::FromCivil(2024, 1, 1)), Value(Date::FromCivil(2024, 1, 2))),
            0);
  EXPECT_GT(CompareValues(Value(true), Value(false)), 0);
  EXPECT_TRUE(ValuesEqual(Value(), Value()));
  EXPECT_FALSE(ValuesEqual(Value(), Value(0)));
  EXPECT_THROW(ValuesEqual(Value("1"), Value(1)), RuntimeError);
  EXPECT_THROW((void)Value(1).text(), RuntimeError);
}

TEST(Value, ArraysAreSharedByReference) {
  Value a = Value::NewArray({Value(1)});
  // The copy shares the array with the original, so the element pushed through b is also seen
  // through a.
  Value b = a;
  b.array().push_back(Value(2));
  EXPECT_EQ(a.array().size(), 2u);
  EXPECT_TRUE(ValuesEqual(a, b));
}

TEST(Value, Emptiness) {
  EXPECT_TRUE(Value().IsEmpty());
  EXPECT_TRUE(Value("   ").IsEmpty());
  EXPECT_FALSE(Value(" a ").IsEmpty());
  EXPECT_TRUE(Value(0).IsEmpty());
  EXPECT_TRUE(Value(Date()).IsEmpty());
  EXPECT_TRUE(Value(false).IsEmpty());
  EXPECT_TRUE(Value::NewArray().IsEmpty());
}

TEST(Structure, FirstMemberWinsAndMissingMemberRaises) {
  Structure s;
  s.Add("action", "STRING", Value("browse"));
  s.Add("ACTION", "STRING", Value("medavalor"));
  // Lookup ignores case and reads back the first value added, while the member list gives that
  // member's name as ACTION.
  EXPECT_EQ(s.Get("Action").text(), "browse");
  EXPECT_EQ(s.members()[0].name, "ACTION");
  try {
    s.Get("user");
    FAIL() << "reading a missing member must raise";
  } catch (const RuntimeError& e) {
    // The error carries a fixed description and subsystem and puts the missing member's name in
    // its operation.
    EXPECT_EQ(e.description(), "Structure Member does not exist");
    EXPECT_EQ(e.subsystem(), "TEXSTRUC");
    EXPECT_EQ(e.operation(), "user");
  }
}

}  // namespace
}  // namespace morvento::xbase
