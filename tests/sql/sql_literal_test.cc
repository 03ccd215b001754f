/*
 * Table-driven checks of the helpers that turn values into SQL text; they are pure functions, so
 * no server is needed, and each case pairs an input with the exact text expected.
 */
#include "sql/sql_literal.h"

#include <gtest/gtest.h>

#include "sql/connection_setup.h"
#include "xbase/core/date.h"

namespace morvento::sql {
namespace {

using xbase::Date;
using xbase::Numeric;
using xbase::Value;

struct LiteralCase {
  Value value;
  // Selects the quoting used for memo texts.
  bool memo;
  std::string expected;
};

TEST(SqlLiteralTest, TransValue) {
  // Nil gives NULL, logicals 1 and 0, a Date eight unquoted digits (all zeros when empty), and a
  // Numeric keeps its own decimals, so 1234.5 with 2 decimals gives 1234.50. In these cases a
  // plain text doubles its single quote and its backslashes, while a text holding a double quote,
  // or a memo text, escapes the single quote with a backslash instead.
  const LiteralCase cases[] = {
      {Value(), false, "NULL"},
      {Value(true), false, "1"},
      {Value(false), false, "0"},
      {Value(Date()), false, "00000000"},
      {Value(Date::FromCivil(2024, 3, 9)), false, "20240309"},
      {Value(42), false, "42"},
      {Value(-3.5), false, "-3.5"},
      {Value(Numeric{1234.5, 12, 2}), false, "1234.50"},
      {Value("O'Brien"), false, "'O''Brien'"},
      {Value("say \"O'Brien\""), false, "'say \"O\\'Brien\"'"},
      {Value("C:\\tmp\\'x"), false, "'C:\\\\tmp\\\\''x'"},
      {Value("O'Brien"), true, "'O\\'Brien'"},
  };
  for (const LiteralCase& c : cases) EXPECT_EQ(TransValue(c.value, c.memo), c.expected);
}

struct BindCase {
  std::string statement;
  xbase::ValueArray values;
  std::string expected;
};

TEST(SqlLiteralTest, BindParameters) {
  const BindCase cases[] = {
      {"PSuc=?", {Value("01")}, "PSuc='01'"},
      {"A=? and B=? and C=? and D=?",
       {Value(true), Value(Date::FromCivil(2024, 1, 31)), Value(7), Value()},
       "A=1 and B='2024-01-31' and C=7 and D=NULL"},
      {"N like %?", {Value("end")}, "N like '%end'"},
      {"N like ?%", {Value("beg")}, "N like 'beg%'"},
      {"N like %?%", {Value("mid")}, "N like '%mid%'"},
      {"N=?", {Value("a'b\\c\"d%e")}, "N='a\\'b\\\\c\\\"d%e'"},
      {"N='?' and M=?", {Value("x")}, "N='?' and M='x'"},  // a mark inside a literal stays
      {"N=? and M=?", {Value("x")}, "N='x' and M=?"},
      {"Pct=?%", {Value(5)}, "Pct=5%"},  // "%" moves only into a text
  };
  for (const BindCase& c : cases) EXPECT_EQ(BindParameters(c.statement, c.values), c.expected);
}

TEST(SqlLiteralTest, QuotedLookupLiteral) {
  // Double quotes surround the value, with an inner double quote and a backslash doubled; dates
  // and logicals are quoted too, numbers are not.
  EXPECT_EQ(QuotedLookupLiteral(Value("a\"b\\c")), "\"a\"\"b\\\\c\"");
  EXPECT_EQ(QuotedLookupLiteral(Value(Date::FromCivil(1999, 12, 31))), "\"19991231\"");
  EXPECT_EQ(QuotedLookupLiteral(Value(true)), "\"1\"");
  EXPECT_EQ(QuotedLookupLiteral(Value(12)), "12");
}

TEST(SqlLiteralTest, MySqlTypeOfDbfField) {
  // Widths and decimals are printed right-aligned in three characters; the letter X maps to BIGINT
  // here.
  EXPECT_EQ(GetMySqlType("C", 40, 0), "VARCHAR( 40)");
  EXPECT_EQ(GetMySqlType("N", 12, 2), "NUMERIC( 12,  2)");
  EXPECT_EQ(GetMySqlType("L", 1, 0), "BOOL");
  EXPECT_EQ(GetMySqlType("D", 8, 0), "DATE");
  EXPECT_EQ(GetMySqlType("M", 10, 0), "LONGBLOB");
  EXPECT_EQ(GetMySqlType("X", 1, 0), "BIGINT");
}

}  // namespace
}  // namespace morvento::sql
