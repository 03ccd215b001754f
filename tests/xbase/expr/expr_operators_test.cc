/*
 * Checks the evaluator's operators against one FACTURAS record that holds a field of each kind.
 * Each test is a table pairing a text with its expected result, compared through Show, so the type
 * and the value are checked together. The error cases compare the RuntimeError's subcode,
 * operation and subsystem instead. Settings such as exact mode are changed on the fixture's
 * resolver before evaluating, and each test builds a new fixture, so such a change stays within
 * its test.
 */
#include <gtest/gtest.h>

#include "xbase/expr_map_resolver.h"

namespace morvento::xbase::testing {
namespace {

class ExprOperatorsTest : public ::testing::Test {
 protected:
  // The values are chosen for edge cases. FFECHA is 31 January 2024, so adding days crosses a
  // month end. FDES has trailing blanks for the minus join. FTOTAL carries the size N(12,2) that
  // STR reads.
  ExprOperatorsTest() {
    resolver.current = "FACTURAS";
    resolver.Area("FACTURAS")
        .Field("FCLI", Value("000123"), {'C', 6, 0})
        .Field("FFECHA", Value(Date::FromCivil(2024, 1, 31)), {'D', 8, 0})
        .Field("FTOTAL", Value(Numeric{1234.5, 12, 2}), {'N', 12, 2})
        .Field("FTER", Value(true), {'L', 1, 0})
        .Field("FDES", Value("ab  "), {'C', 4, 0});
  }

  // Compiles again on every call, so syntax errors and evaluation errors both come out of this one
  // call as exceptions.
  Value Eval(std::string_view text) {
    return Expression::Compile(text, functions).Evaluate(resolver);
  }

  MapResolver resolver;
  std::shared_ptr<FunctionTable> functions = MakeStandardFunctionTable();
};

struct Case {
  const char* text;
  const char* expected;
};

// Worked results from the table. "2**3**2" is (2**3)**2 = 64, not 2**9 = 512. "-2**2" is (-2)**2 =
// 4. "-7%3" is -1, taking the left operand's sign. For FDES-'cd', "ab  " moves its two trailing
// blanks past "cd" to give "abcd  ".
TEST_F(ExprOperatorsTest, ArithmeticAndTexts) {
  const Case cases[] = {
      {"1+2*3", "N:7"},
      {"(1+2)*3", "N:9"},
      {"2**3**2", "N:64"},  // left to right
      {"2^10", "N:1024"},
      {"-2**2", "N:4"},  // unary minus binds tighter than the power
      {"7%3", "N:1"},
      {"-7%3", "N:-1"},
      {"7/2", "N:3.5"},
      {"5/0", "N:0"},  // division by zero gives 0
      {"5%0", "N:0"},
      {"--5", "N:5"},
      {".5+1.25", "N:1.75"},
      {"FTOTAL*2", "N:2469"},
      {"'ab'+\"cd\"+[ef]", "C:abcdef"},
      {"FDES+'x'", "C:ab  x"},
      {"FDES-'cd'", "C:abcd  "},  // the left text's trailing blanks move to the end
      {"'   '-'x'", "C:x   "},
      {"''-''", "C:"},
      {"FFECHA+1", "D:20240201"},  // over the month end
      {"1+FFECHA", "D:20240201"},
      {"FFECHA+30", "D:20240301"},  // 2024 is a leap year
      {"FFECHA-31", "D:20231231"},
      {"FFECHA-CTOD('01/01/2024')", "N:30"},
      {"STOD('')+5", "D:        "},  // the empty date stays empty
      {"STOD('20230228')+1", "D:20230301"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(Eval(c.text)), c.expected) << c.text;
}

// With exact mode off, '=' compares only as many characters as the right side has, so 'abc'='ab'
// is true and anything = '' is true. '==' compares the whole texts, blanks included.
TEST_F(ExprOperatorsTest, Comparisons) {
  const Case cases[] = {
      {"'abc'='ab'", "L:T"},  // prefix rule
      {"'ab'='abc'", "L:F"},
      {"'abc'=''", "L:T"},  // an empty right side matches everything
      {"''='abc'", "L:F"},
      {"'abc'=='ab'", "L:F"},
      {"'ab '=='ab'", "L:F"},  // exact: trailing blanks count
      {"'ab'=='ab'", "L:T"},
      {"'abc'!='ab'", "L:F"},
      {"'abc'<>'abd'", "L:T"},
      {"'abc'#'abc'", "L:F"},
      {"'Ab'='ab'", "L:F"},  // case-sensitive
      {"'ab'<'ac'", "L:T"},
      {"'abc'<'ab'", "L:F"},
      {"'abc'<='ab'", "L:T"},  // equal by the prefix rule
      {"'ab'<'abc'", "L:T"},
      {"'b'>'abc'", "L:T"},
      {"CHR(200)>'z'", "L:T"},  // bytes compare unsigned
      {"1=1.0", "L:T"},
      {"2>=3", "L:F"},
      {"FFECHA>=CTOD('01/01/2024')", "L:T"},
      {"FFECHA<CTOD('31/01/2024')", "L:F"},
      {".F.<.T.", "L:T"},
      {"NIL=NIL", "L:T"},
      {"NIL=1", "L:F"},
      {"'1'=NIL", "L:F"},
      {"NIL!=''", "L:T"},
      {"'23'$'123'", "L:T"},
      {"'32'$'123'", "L:F"},
      {"''$'123'", "L:F"},
      {"FCLI='000123' .AND. FTER", "L:T"},
      {"FCLI='0001'", "L:T"},
      {"FCLI=='0001'", "L:F"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(Eval(c.text)), c.expected) << c.text;
}

// In exact mode, '=' compares whole texts with trailing blanks ignored, so 'ab  '='ab' holds but
// 'abc'='ab' does not. '==' still counts the blanks.
TEST_F(ExprOperatorsTest, ExactModeComparesWholeTextsIgnoringTrailingBlanks) {
  resolver.expr_settings.exact = true;
  const Case cases[] = {
      {"'abc'='ab'", "L:F"},  {"'ab  '='ab'", "L:T"}, {"'abc'=''", "L:F"},
      {"'abc'<='ab'", "L:F"}, {"'ab'<'abc'", "L:T"},  {"'ab '=='ab'", "L:F"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(Eval(c.text)), c.expected) << c.text;
}

// "!1=2" is true only because .NOT. applies to the whole comparison 1=2. "3-1-1" = 1 and "12/2/3"
// = 2 show that minus and divide group to the left.
TEST_F(ExprOperatorsTest, LogicalOperatorsAndPrecedence) {
  const Case cases[] = {
      {".T. .OR. .F. .AND. .F.", "L:T"},  // .AND. before .OR.
      {"(.T. .OR. .F.) .AND. .F.", "L:F"},
      {".NOT. .T. .OR. .T.", "L:T"},
      {"!1=2", "L:T"},  // .NOT. is looser than the comparisons
      {"! .F. .AND. .F.", "L:F"},
      {".y. .and. .n.", "L:F"},
      {"1+1=2 .AND. 'a'+'b'=='ab'", "L:T"},
      {"1<2 .AND. 2<3", "L:T"},
      {"3-1-1", "N:1"},
      {"12/2/3", "N:2"},
      // The right side is not evaluated when the left one decides: no error for 'x'+1.
      {".F. .AND. 'x'+1=2", "L:F"},
      {".T. .OR. 'x'+1=2", "L:T"},
      {"IIF(.T., 'yes', 1+'x')", "C:yes"},
      {"IF(1>2, 'a', 'b')", "C:b"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(Eval(c.text)), c.expected) << c.text;
}

// The operation reported is the operator as written ("==", not "=") or the function's name.
// FFECHA+10000000000 fails because the result lies outside the dates that can be represented.
TEST_F(ExprOperatorsTest, OperandsOfTheWrongKindRaiseArgumentErrors) {
  struct ErrorCase {
    const char* text;
    int subcode;
    const char* operation;
  };
  const ErrorCase cases[] = {
      {"'a'+1", kExprPlus, "+"},
      {"1-'a'", kExprMinus, "-"},
      {"1-FFECHA", kExprMinus, "-"},
      {"FFECHA+FFECHA", kExprPlus, "+"},
      {"'a'*2", kExprMultiply, "*"},
      {"'a'/2", kExprDivide, "/"},
      {"'a'%2", kExprModulo, "%"},
      {"2**'a'", kExprPower, "**"},
      {"-'a'", kExprNegate, "-"},
      {"'1'=1", kExprEqual, "="},
      {"1==FFECHA", kExprEqual, "=="},
      {"1<'1'", kExprLess, "<"},
      {"NIL<1", kExprLess, "<"},
      {"1$'1'", kExprContains, "$"},
      {"1 .AND. .T.", kExprAnd, ".AND."},
      {".F. .OR. 'x'", kExprOr, ".OR."},
      {".NOT. 0", kExprNot, ".NOT."},
      {"IIF('x', 1, 2)", kExprNotLogical, "IIF"},
      {"FFECHA+10000000000", kExprDateRange, "+"},
  };
  for (const ErrorCase& c : cases) {
    try {
      Eval(c.text);
      ADD_FAILURE() << c.text << " gave no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.subcode(), c.subcode) << c.text;
      EXPECT_EQ(e.operation(), c.operation) << c.text;
      EXPECT_EQ(e.subsystem(), "BASE") << c.text;
    }
  }
}

// A character field used as a condition raises kExprNotLogical. The operation names the whole
// text, and a logical field passes.
TEST_F(ExprOperatorsTest, ConditionMustBeLogical) {
  Expression condition = Expression::Compile("FCLI", functions);
  try {
    condition.EvaluateCondition(resolver);
    FAIL() << "a text was taken as a condition";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.subcode(), kExprNotLogical);
    EXPECT_EQ(e.operation(), "FCLI");
  }
  EXPECT_TRUE(Expression::Compile("FTER", functions).EvaluateCondition(resolver));
}

// A field's own size governs STR. Computed numbers get 10 integer places plus their decimals.
// FTOTAL+1 gives 10+1+2 = 13 characters, and 1.5*1.25 gives 10+1+3 = 14.
TEST_F(ExprOperatorsTest, NumbersKeepTheirDecimalsForStr) {
  const Case cases[] = {
      {"STR(FTOTAL)", "C:     1234.50"},      // the field's own size N(12,2)
      {"STR(FTOTAL+1)", "C:      1235.50"},   // a sum has no size: 10 places + decimals
      {"STR(1.5*1.25)", "C:         1.875"},  // 10 places, the point, 3 decimals
      {"STR(10/4)", "C:         2.50"},      {"STR(-FTOTAL)", "C:    -1234.50"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(Eval(c.text)), c.expected) << c.text;
}

}  // namespace
}  // namespace morvento::xbase::testing
