/*
 * Tests the compile step on its own: how literals and keywords are spelled, and how the tokenizer
 * ends a number before a dotted keyword. It also checks the syntax error texts with their 1-based
 * positions, the resolution of function names and abbreviations at compile time, and the limit on
 * nesting depth. Every error is expected from Compile itself, before any resolver is involved. The
 * syntax errors carry kExprSyntax and the whole text as their operation, while an unknown function
 * reports just its name.
 */
#include <gtest/gtest.h>

#include "xbase/expr/expr_lexer.h"
#include "xbase/expr_map_resolver.h"

namespace morvento::xbase::testing {
namespace {

// Each of the three text delimiters can hold the other two. .Y. and .N. are accepted as true and
// false, and tabs and line breaks count as blanks. "1=1.AND.2=2" compiles only because "1." is not
// read as a number.
TEST(ExprParserTest, LiteralsAndKeywords) {
  MapResolver resolver;
  auto functions = MakeStandardFunctionTable();
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"\"it's\"", "C:it's"},
      {"'say \"hi\"'", "C:say \"hi\""},
      {"[a'b\"c]", "C:a'b\"c"},
      {"''", "C:"},
      {"12.50", "N:12.5"},
      {".5", "N:0.5"},
      {".t.", "L:T"},
      {".F.", "L:F"},
      {".Y.", "L:T"},
      {".n.", "L:F"},
      {"nil", "U:"},
      {" \t\r\n1 ", "N:1"},
      {"1=1.AND.2=2", "L:T"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Show(Expression::Compile(c.text, functions).Evaluate(resolver)), c.expected)
        << c.text;
  }
}

// The keyword's offset is 1, the point itself, so the number token is just "1" and does not
// swallow the point.
TEST(ExprParserTest, NumberBeforeADottedKeywordEndsAtThePoint) {
  const std::vector<Token> tokens = Tokenize("1.AND.2");
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_EQ(tokens[0].kind, TokenKind::kNumber);
  EXPECT_EQ(tokens[1].kind, TokenKind::kAnd);
  EXPECT_EQ(tokens[2].kind, TokenKind::kNumber);
  EXPECT_EQ(tokens[1].offset, 1u);
}

// Positions count from 1. At the end of the text they point one past the last character: "1 +"
// reports 4, and three blanks report 4. In "1e5" the 'e' at position 2 is extra text, so exponents
// are not accepted.
TEST(ExprParserTest, SyntaxErrorsSayWhatAndWhere) {
  auto functions = MakeStandardFunctionTable();
  const struct {
    const char* text;
    const char* description;
  } cases[] = {
      {"", "Syntax error: empty expression at position 1"},
      {"   ", "Syntax error: empty expression at position 4"},
      {"1 +", "Syntax error: unexpected end of the expression at position 4"},
      {"(1", "Syntax error: expected ')' at position 3"},
      {"1)", "Syntax error: unexpected text after the expression at position 2"},
      {"'abc", "Syntax error: unterminated text at position 1"},
      {"[abc", "Syntax error: unterminated text at position 1"},
      {"1 2", "Syntax error: unexpected text after the expression at position 3"},
      {"a->", "Syntax error: expected a field name after '->' at position 4"},
      {"a->1", "Syntax error: expected a field name after '->' at position 4"},
      {".X.", "Syntax error: unknown keyword at position 1"},
      {"a := 1", "Syntax error: unexpected character at position 3"},
      {"&x", "Syntax error: unexpected character at position 1"},
      {"SUBSTR('a')", "Syntax error: wrong number of arguments for SUBSTR at position 1"},
      {"UPPER('a', 'b')", "Syntax error: wrong number of arguments for UPPER at position 1"},
      {"IIF(.T., 1)", "Syntax error: wrong number of arguments for IIF at position 1"},
      {"1e5", "Syntax error: unexpected text after the expression at position 2"},
      {"99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
       "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
       "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
       "999999999999999999999999999999999999999999999999999999999",
       "Syntax error: number out of range at position 1"},
  };
  for (const auto& c : cases) {
    try {
      Expression::Compile(c.text, functions);
      ADD_FAILURE() << c.text << " compiled";
    } catch (const RuntimeError& e) {
      // Each case must give the exact description, the syntax subcode and the full source text as
      // the operation.
      EXPECT_EQ(e.description(), c.description) << c.text;
      EXPECT_EQ(e.subcode(), kExprSyntax) << c.text;
      EXPECT_EQ(e.operation(), c.text);
    }
  }
}

// The name is checked against the function table while compiling, so no record or resolver is
// needed to reject it.
TEST(ExprParserTest, UnknownFunctionIsRefusedWhenCompiling) {
  try {
    Expression::Compile("NOSUCHFUNC(1)", MakeStandardFunctionTable());
    FAIL() << "compiled";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.description(), "Undefined function");
    EXPECT_EQ(e.operation(), "NOSUCHFUNC");
  }
}

// A shortened name resolves when exactly one registered function starts with it. "LOOKUPT" fits
// only LOOKUPTWO, "LOOK" fits both and is refused, and "SUB" is refused for being too short even
// though it is a prefix. Case does not matter, as "strt" shows.
TEST(ExprParserTest, AbbreviationsMustFitOneFunction) {
  auto functions = MakeStandardFunctionTable();
  const auto constant = [](CallContext&, std::span<const Value>) { return Value(1); };
  functions->Register("LOOKUPONE", 0, 0, constant);
  functions->Register("LOOKUPTWO", 0, 0, constant);
  MapResolver resolver;
  EXPECT_EQ(Show(Expression::Compile("strt('a-b', '-')", functions).Evaluate(resolver)), "C:ab");
  EXPECT_EQ(Show(Expression::Compile("LOOKUPT()", functions).Evaluate(resolver)), "N:1");
  EXPECT_THROW(Expression::Compile("LOOK()", functions), RuntimeError);         // two fit
  EXPECT_THROW(Expression::Compile("SUB('abc', 1)", functions), RuntimeError);  // too short
}

// 5000 levels of parentheses, of unary minus, of .NOT., or a chain of 5000 additions must each be
// refused at compile time instead of recursing that deep. The chain shows that the limit covers
// long operator chains as well as brackets. Fifty levels still compile and evaluate.
TEST(ExprParserTest, DeepNestingIsRefusedNotOverflowingTheStack) {
  auto functions = MakeStandardFunctionTable();
  MapResolver resolver;
  const std::string open(5000, '(');
  const std::string close(5000, ')');
  EXPECT_THROW(Expression::Compile(open + "1" + close, functions), RuntimeError);
  EXPECT_THROW(Expression::Compile(std::string(5000, '-') + "1", functions), RuntimeError);
  EXPECT_THROW(Expression::Compile(std::string(5000, '!') + ".T.", functions), RuntimeError);
  std::string chain = "1";
  for (int i = 0; i < 5000; ++i) chain += "+1";
  EXPECT_THROW(Expression::Compile(chain, functions), RuntimeError);
  // Well within the bound, nesting works.
  const std::string fine = std::string(50, '(') + "1" + std::string(50, ')');
  EXPECT_EQ(Show(Expression::Compile(fine, functions).Evaluate(resolver)), "N:1");
}

}  // namespace
}  // namespace morvento::xbase::testing
