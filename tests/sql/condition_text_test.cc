/*
 * Checks how dBase condition text is turned into SQL text: first the logical words and operators,
 * then, given callbacks that tell columns apart and evaluate other names, the replacement of
 * variables by quoted values.
 */
#include "sql/condition_text.h"

#include <gtest/gtest.h>

#include <map>

namespace morvento::sql {
namespace {

using xbase::Value;

TEST(ConditionTextTest, OperatorWords) {
  const std::pair<const char*, const char*> cases[] = {
      {"fcli = 'a' .and. !fter", "FCLI = 'A' And 0=FTER"},
      {"A#B .OR. C=.T.", "A<>B Or C=1"},
      {"flag = .f.", "FLAG = 0"},
  };
  // For example, .and. becomes And, ! before a column becomes 0=, # becomes <>, .T. and .F. become
  // 1 and 0, and the whole text is upper-cased, quoted literals included ('a' becomes 'A').
  for (const auto& [dbase, sql] : cases) EXPECT_EQ(ConvierteExpresion(dbase), sql) << dbase;
}

TEST(ConditionTextTest, VariablesBecomeQuotedValues) {
  const std::map<std::string, Value> variables = {
      {"XCLI", Value("a01")}, {"XNAME", Value("O'Hara")}, {"XNUM", Value(5)}};
  auto evaluate = [&](std::string_view term) -> std::optional<Value> {
    auto found = variables.find(std::string(term));
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
  auto is_column = [](std::string_view term) {
    return term == "FCLI" || term == "FTER" || term == "FNOM" || term == "FCANT";
  };
  // A term the column test rejects is passed to evaluate, and a text result is upper-cased and
  // single-quoted, with any quote inside it doubled (O'Hara becomes 'O''HARA').
  EXPECT_EQ(ConvierteExpresion1("FCLI = XCLI .AND. !FTER", is_column, evaluate),
            "FCLI = 'A01' And 0=FTER");
  EXPECT_EQ(ConvierteExpresion1("fnom = xname", is_column, evaluate), "FNOM = 'O''HARA'");
  // A number, an unknown name and .T. stay as written.
  EXPECT_EQ(
      ConvierteExpresion1("FCANT > XNUM .OR. FTER = .T. .OR. FCLI = NOSUCH", is_column, evaluate),
      "FCANT > XNUM Or FTER = 1 Or FCLI = NOSUCH");
}

}  // namespace
}  // namespace morvento::sql
