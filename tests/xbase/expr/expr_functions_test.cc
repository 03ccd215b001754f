/*
 * Checks the standard expression functions by compiling text against a function table and
 * evaluating it over a MapResolver that stands for one work area, CHEQUES, with three fields and
 * fixed record state. Each case compares Show's form of the result (a type letter, a colon, then
 * the value) with the expected text. Run compiles afresh on every call with the current
 * `functions`, so a test can change the resolver's settings or swap the table before it runs.
 * Error cases check the RuntimeError's subcode and the name of the failing function. The blocks
 * that reopen the namespaces add null-propagation and letter-case tests to the same fixture.
 */
#include <gtest/gtest.h>

#include "xbase/expr/expr_map_resolver.h"

namespace morvento::xbase::testing {
namespace {

class ExprFunctionsTest : public ::testing::Test {
 protected:
  // CFECHA is 2024-01-31, CIMPO is -12.5 in an N(10,2) field, and CVACIA is an empty date, so the
  // cases can test both filled and blank dates.
  ExprFunctionsTest() {
    // Bare field names in the tested expressions, such as CIMPO, are looked up in this area.
    resolver.current = "CHEQUES";
    resolver.Area("CHEQUES")
        .Field("CFECHA", Value(Date::FromCivil(2024, 1, 31)), {'D', 8, 0})
        .Field("CIMPO", Value(Numeric{-12.5, 10, 2}), {'N', 10, 2})
        .Field("CVACIA", Value(Date()), {'D', 8, 0});
    // These values come back from RECNO() as 7, from RECCOUNT() and RECC() as 42, and from FOUND()
    // and DELETED() as true.
    resolver.Area("CHEQUES").recno = 7;
    resolver.Area("CHEQUES").reccount = 42;
    resolver.Area("CHEQUES").found = true;
    resolver.Area("CHEQUES").deleted = true;
  }

  // Compiling inside Run means a swapped `functions` or changed settings affect every later call.
  std::string Run(std::string_view text) {
    return Show(Expression::Compile(text, functions).Evaluate(resolver));
  }

  MapResolver resolver;
  // Starts with the default letter-case rule; the letter-case test replaces it.
  std::shared_ptr<FunctionTable> functions = MakeStandardFunctionTable();
};

struct Case {
  const char* text;
  const char* expected;
};

// STR(CIMPO, 8) rounds -12.5 to no decimals, giving -13 right-aligned in 8. STR(VAL('12.50')) is
// 13 wide: the default 10, plus the point and the two decimals that VAL kept.
TEST_F(ExprFunctionsTest, NumbersAsText) {
  const Case cases[] = {
      {"STR(123)", "C:       123"},  // default width 10
      {"STR(-5)", "C:        -5"},
      {"STR(3.14159, 6, 2)", "C:  3.14"},
      {"STR(2.675, 5, 2)", "C: 2.68"},  // half away from zero, on the typed digits
      {"STR(-2.5, 3)", "C: -3"},
      {"STR(2.5, 3, 0)", "C:  3"},
      {"STR(12345, 3)", "C:***"},  // does not fit
      {"STR(1, 0)", "C:"},
      {"STR(CIMPO)", "C:    -12.50"},  // the field's own size
      {"STR(CIMPO, 8)", "C:     -13"},
      {"STRZERO(5, 4)", "C:0005"},
      {"STRZERO(-5, 4)", "C:-005"},
      {"STRZERO(-12.5, 7, 2)", "C:-012.50"},
      {"STRZERO(12345, 3)", "C:***"},
      {"STRZERO(7)", "C:0000000007"},
      {"VAL('  12.50abc')", "N:12.5"},
      {"VAL('-3')", "N:-3"},
      {"VAL('abc')", "N:0"},
      {"STR(VAL('12.50'))", "C:        12.50"},  // VAL keeps the decimals it read
      {"TRANSFORM(1234.5, '999,999.99')", "C:  1,234.50"},
      {"TRANSFORM(-1234.5, '999,999.99')", "C: -1,234.50"},
      {"TRANSFORM(-12, '9,999')", "C:  -12"},
      {"TRANSFORM(1234567, '9,999')", "C:*****"},
      // Only the first point is the decimal point; a later one is written as it stands.
      {"TRANSFORM(12.5, '99.9.9')", "C:12.5.0"},
      {"TRANSFORM(1234.5, '@E 999,999.99')", "C:  1.234,50"},
      {"TRANSFORM(0, '@Z 9999')", "C:    "},
      {"TRANSFORM(42, '@B 9999')", "C:42  "},
      {"TRANSFORM('abcdef', '@! XX-XX')", "C:AB-CD"},
      {"TRANSFORM('ab', '!!!')", "C:AB "},
      {"TRANSFORM(.T., 'Y')", "C:Y"},
      {"TRANSFORM(.F., '')", "C:F"},
      {"TRANSFORM(5, '')", "C:         5"},
  };
  // Streaming the expression makes a failure say which case broke.
  for (const Case& c : cases) EXPECT_EQ(Run(c.text), c.expected) << c.text;
}

// MOD takes the sign of the divisor: MOD(-1, 3) is 2 and MOD(1, -3) is -2. A zero divisor gives 0,
// not an error, and ROUND(1250, -2) rounds half away from zero at the hundreds.
TEST_F(ExprFunctionsTest, Arithmetic) {
  const Case cases[] = {
      {"ROUND(2.345, 2)", "N:2.35"},
      {"ROUND(-2.5, 0)", "N:-3"},
      {"ROUND(1250, -2)", "N:1300"},
      {"INT(-3.7)", "N:-3"},
      {"INT(3.7)", "N:3"},
      {"ABS(CIMPO)", "N:12.5"},
      {"MAX(3, 7)", "N:7"},
      {"MIN(3, 7)", "N:3"},
      {"MAX(CFECHA, CVACIA)", "D:20240131"},
      {"MOD(7, 3)", "N:1"},
      {"MOD(-1, 3)", "N:2"},
      {"MOD(1, -3)", "N:-2"},
      {"MOD(5, 0)", "N:0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text), c.expected) << c.text;
}

// SUBSTR treats a start of 0 as 1 and a negative start as counting from the end. The CHR(321) case
// expects A, the same byte as 321 - 256 = 65.
TEST_F(ExprFunctionsTest, Texts) {
  const Case cases[] = {
      {"UPPER('aBc' + CHR(223))", "C:ABC\xDF"},  // ASCII letters only
      {"LOWER('AbC')", "C:abc"},
      {"TRIM('  a  ')", "C:  a"},
      {"RTRIM('a  ')", "C:a"},
      {"LTRIM('  a ')", "C:a "},
      {"ALLTRIM('  a b  ')", "C:a b"},
      {"SUBSTR('hello', 2, 3)", "C:ell"},
      {"SUBSTR('hello', 4)", "C:lo"},
      {"SUBSTR('hello', 4, 10)", "C:lo"},
      {"SUBSTR('hello', 6)", "C:"},  // past the end
      {"SUBSTR('hello', 99, 2)", "C:"},
      {"SUBSTR('hello', 0, 2)", "C:he"},
      {"SUBSTR('hello', -2)", "C:lo"},  // from the end
      {"SUBSTR('hello', 2, -1)", "C:"},
      {"SUBS('hello', 2, 1)", "C:e"},  // four-letter abbreviation
      {"LEFT('hello', 2)", "C:he"},
      {"LEFT('hello', 9)", "C:hello"},
      {"LEFT('hello', -1)", "C:"},
      {"RIGHT('hello', 2)", "C:lo"},
      {"RIGHT('hello', 9)", "C:hello"},
      {"LEN('abc  ')", "N:5"},
      {"LEN('')", "N:0"},
      {"SPACE(3)+'|'", "C:   |"},
      {"SPACE(-3)", "C:"},
      {"REPLICATE('ab', 3)", "C:ababab"},
      {"REPLICATE('ab', -1)", "C:"},
      {"PADL('ab', 4)", "C:  ab"},
      {"PADR('ab', 4, '*')", "C:ab**"},
      {"PADC('ab', 5, '-')", "C:-ab--"},
      {"PADR('abcdef', 3)", "C:abc"},
      {"PADL(12.5, 6)", "C:  12.5"},
      {"AT('l', 'hello')", "N:3"},
      {"RAT('l', 'hello')", "N:4"},
      {"AT('', 'hello')", "N:0"},
      {"AT('x', 'hello')", "N:0"},
      {"STRTRAN('a-b-c', '-')", "C:abc"},
      {"STRTRAN('a-b-c', '-', '+')", "C:a+b+c"},
      {"STRTRAN('a-b-c-d', '-', '+', 2, 1)", "C:a-b+c-d"},
      {"STRTRAN('abc', '', 'x')", "C:abc"},
      {"STUFF('abcdef', 2, 3, 'XY')", "C:aXYef"},
      {"STUFF('abc', 9, 1, 'Z')", "C:abcZ"},
      {"CHR(65)+CHR(321)", "C:AA"},
      {"ASC('A')", "N:65"},
      {"ASC(CHR(233))", "N:233"},
      {"ASC('')", "N:0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text), c.expected) << c.text;
}

// Two-digit years use the 1960 epoch: 59 reads as 2059 and 60 as 1960. DOW counts Sunday as 1, so
// Wednesday gives 4, and an impossible day such as 29/02/2023 gives an empty date.
TEST_F(ExprFunctionsTest, Dates) {
  const Case cases[] = {
      {"DTOS(CFECHA)", "C:20240131"},
      {"DTOS(CVACIA)", "C:        "},
      {"DTOC(CFECHA)", "C:31/01/2024"},
      {"DTOC(CVACIA)", "C:  /  /    "},
      {"CTOD('29/02/2024')", "D:20240229"},
      {"CTOD('29/02/2023')", "D:        "},  // no such day
      {"CTOD('01/01/59')", "D:20590101"},    // epoch 1960
      {"CTOD('01/01/60')", "D:19600101"},
      {"STOD('20240131')", "D:20240131"},
      {"STOD('2024013')", "D:        "},
      {"DATE()", "D:20240315"},
      {"TIME()", "C:09:05:07"},
      {"YEAR(CFECHA)", "N:2024"},
      {"MONTH(CFECHA)", "N:1"},
      {"DAY(CFECHA)", "N:31"},
      {"YEAR(CVACIA)", "N:0"},
      {"DOW(CFECHA)", "N:4"},  // a Wednesday
      {"CDOW(CFECHA)", "C:Wednesday"},
      {"CMONTH(CFECHA+1)", "C:February"},
      {"CDOW(CVACIA)", "C:"},
      {"DTOS(CFECHA+29)", "C:20240229"},
      {"DTOS(CTOD('31/12/2023')+1)", "C:20240101"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text), c.expected) << c.text;
}

// The initial date settings use month/day/two-digit-year, so DTOC shortens the year and CTOD reads
// 99 as 1999.
TEST_F(ExprFunctionsTest, DateSettingsChangeTheTextForms) {
  resolver.expr_settings.dates = DateSettings::Initial();
  EXPECT_EQ(Run("DTOC(CFECHA)"), "C:01/31/24");
  EXPECT_EQ(Run("CTOD('12/25/99')"), "D:19991225");
}

// SUC is a variable, not a field, so TYPE finds both. TYPE gives UE only when the text does not
// compile ('1+'). A type mismatch or an unknown function gives U.
TEST_F(ExprFunctionsTest, InspectionAndArea) {
  resolver.variables["SUC"] = Value("01");
  const Case cases[] = {
      {"EMPTY('  ')", "L:T"},
      {"EMPTY(0)", "L:T"},
      {"EMPTY(CVACIA)", "L:T"},
      {"EMPTY(CFECHA)", "L:F"},
      {"EMPTY(NIL)", "L:T"},
      {"VALTYPE(CIMPO)", "C:N"},
      {"VALTYPE(NIL)", "C:U"},
      {"TYPE('CFECHA')", "C:D"},
      {"TYPE('SUC')", "C:C"},
      {"TYPE('NOSUCHNAME')", "C:U"},
      {"TYPE('1+')", "C:UE"},
      {"TYPE('1+\"a\"')", "C:U"},
      {"TYPE('NOSUCHFUNC(1)')", "C:U"},
      {"DELETED()", "L:T"},
      {"RECNO()", "N:7"},
      {"RECCOUNT()", "N:42"},
      {"RECC()", "N:42"},
      {"EOF()", "L:F"},
      {"BOF()", "L:F"},
      {"FOUND()", "L:T"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text), c.expected) << c.text;
}

// Each expression must throw a RuntimeError whose operation names the function, whether the
// argument type is wrong or the result would be too long.
TEST_F(ExprFunctionsTest, WrongArgumentsRaiseErrorsNamingTheFunction) {
  struct ErrorCase {
    const char* text;
    int subcode;
    const char* operation;
  };
  const ErrorCase cases[] = {
      {"SUBSTR(5, 1)", kExprFunctionArgument, "SUBSTR"},
      {"DTOS('20240101')", kExprFunctionArgument, "DTOS"},
      {"STR('5')", kExprFunctionArgument, "STR"},
      {"MAX(1, CFECHA)", kExprFunctionArgument, "MAX"},
      {"UPPER(NIL)", kExprFunctionArgument, "UPPER"},
      {"REPLICATE('x', 2000000)", kExprStringOverflow, "REPLICATE"},
      {"SPACE(99999999999)", kExprStringOverflow, "SPACE"},
      {"STR(1, 99999999)", kExprStringOverflow, "STR"},
  };
  // If Run returns normally, ADD_FAILURE records it and the loop goes on to the next case.
  for (const ErrorCase& c : cases) {
    try {
      Run(c.text);
      ADD_FAILURE() << c.text << " gave no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.subcode(), c.subcode) << c.text;
      EXPECT_EQ(e.operation(), c.operation) << c.text;
    }
  }
}

}  // namespace
}  // namespace morvento::xbase::testing

namespace morvento::xbase::testing {
namespace {

// A NULL (the NIL of a nullable field) turns a function or operator into NULL where the
// setting asks for it (the keys of a table with nullable fields); EMPTY() and TYPE() still
// look at it. Without the setting a function given NIL keeps raising its argument error.
TEST_F(ExprFunctionsTest, NullsPropagateWhereTheSettingSaysSo) {
  resolver.Area("CHEQUES")
      .Field("CNULO", Value(), {'C', 10, 0})
      .Field("CTEXTO", Value("abc"), {'C', 3, 0});
  // While nulls_propagate is off, a NIL argument still raises the function's error.
  EXPECT_THROW(Run("UPPER(CNULO)"), RuntimeError);
  resolver.expr_settings.nulls_propagate = true;
  // The expected NULL text comes from Show itself rather than a literal. `null` outlives `cases`,
  // so the c_str pointers stay valid.
  const std::string null = Show(Value());
  const Case cases[] = {
      {"UPPER(CNULO)", null.c_str()},   {"ALLTRIM(UPPER(CNULO))", null.c_str()},
      {"CTEXTO + CNULO", null.c_str()}, {"CNULO = 'abc'", null.c_str()},
      {"-CNULO", null.c_str()},         {"UPPER(CTEXTO)", "C:ABC"},
      {"EMPTY(CNULO)", "L:T"},          {"TYPE('CTEXTO')", "C:C"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace morvento::xbase::testing

namespace morvento::xbase::testing {
namespace {

// UPPER() and LOWER() follow the letter-case rule of the table they were compiled with.
TEST_F(ExprFunctionsTest, LetterCaseRuleOfUpperAndLower) {
  // The literal is split so that the letter a after \xD1 is not read as part of the hex escape.
  const std::string text =
      "'\xD1"
      "and\xFA \xC7\xE9 \xF7 \xDF'";  // Ñandú Çé ÷ ß
  const std::string upper = "UPPER(" + text + ")";
  const std::string lower = "LOWER(" + text + ")";
  struct RuleCase {
    LetterCase rule;
    const char* upper;
    const char* lower;
  };
  // Under kAscii every byte above 127 passes unchanged. Under kAnsi the accented letters change
  // case both ways, while ÷ and ß stay as they are.
  const RuleCase cases[] = {
      {LetterCase::kAscii,
       "C:\xD1"
       "AND\xFA \xC7\xE9 \xF7 \xDF",
       "C:\xD1"
       "and\xFA \xC7\xE9 \xF7 \xDF"},
      {LetterCase::kAnsi,
       "C:\xD1"
       "AND\xDA \xC7\xC9 \xF7 \xDF",
       "C:\xF1"
       "and\xFA \xE7\xE9 \xF7 \xDF"},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(std::string(LetterCaseName(c.rule)));
    // Run compiles with this table, so the rule applies to both UPPER and LOWER.
    functions = MakeStandardFunctionTable(c.rule);
    EXPECT_EQ(Run(upper), c.upper);
    EXPECT_EQ(Run(lower), c.lower);
    // WithLetterCase returns another table carrying the rule; compiling with it directly checks it
    // without touching `functions`.
    const auto copy = WithLetterCase(*MakeStandardFunctionTable(), c.rule);
    EXPECT_EQ(Show(Expression::Compile(upper, copy).Evaluate(resolver)), c.upper);
  }
  // A table changed later changes the expressions compiled after, not those compiled before.
  functions = MakeStandardFunctionTable();
  // Compiled while the table still has the ASCII rule.
  const Expression before = Expression::Compile(upper, functions);
  UseLetterCase(*functions, LetterCase::kAnsi);
  // The earlier expression keeps the ASCII result, but a fresh compile in Run picks up the ANSI
  // rule that UseLetterCase set in place.
  EXPECT_EQ(Show(before.Evaluate(resolver)), cases[0].upper);
  EXPECT_EQ(Run(upper), cases[1].upper);
}

}  // namespace
}  // namespace morvento::xbase::testing
