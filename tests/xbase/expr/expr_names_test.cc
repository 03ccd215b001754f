#include <gtest/gtest.h>

#include "xbase/expr_map_resolver.h"

namespace morvento::xbase::testing {
namespace {

// The texts the business functions, the catalogue and clients feed the evaluator, against a
// small world of two areas and the run-wide values.
class ExprNamesTest : public ::testing::Test {
 protected:
  ExprNamesTest() {
    resolver.current = "PARAMVEN";
    resolver.Area("PARAMVEN")
        .Field("PSUC", Value("01"), {'C', 2, 0})
        .Field("PPV", Value("0000"), {'C', 4, 0})
        .Field("PCOD", Value("E07"), {'C', 3, 0});
    resolver.Area("CLIENTES")
        .Field("CCOD", Value("000123"), {'C', 6, 0})
        .Field("CRASO", Value("Acme SA   "), {'C', 10, 0})
        .Field("PSUC", Value("99"), {'C', 2, 0});
    resolver.variables = {{"SUC", Value("01")},
                          {"PV", Value("0003")},
                          {"HIDEPV", Value("5120")},
                          {"PEDPV", Value("0000")},
                          {"CCOD", Value("shadowed")}};
  }

  std::string Run(std::string_view text) {
    return Show(Expression::Compile(text, functions).Evaluate(resolver));
  }

  MapResolver resolver;
  std::shared_ptr<FunctionTable> functions = MakeStandardFunctionTable();
};

TEST_F(ExprNamesTest, FieldsVariablesAndAliases) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"PSUC+PPV=SUC+'0000'", "L:T"},
      {"PSUC+PPV=SUC+PV", "L:F"},
      {"PSUC+PPV=SUC+PEDPV", "L:T"},
      {"(PPV#HIDEPV .OR. PV=HIDEPV)", "L:T"},
      {"PCOD+SUC+PV", "C:E07010003"},
      {"psuc + Suc", "C:0101"},  // names in any case
      {"Clientes->CRaso", "C:Acme SA   "},
      {"CLIENTES->(CCOD+PSUC)", "C:00012399"},  // evaluated in that area
      {"CLIENTES->(RECNO())", "N:1"},
      {"PSUC", "C:01"},  // the current area again after alias->(...)
      {"M->CCOD", "C:shadowed"},
      {"MEMVAR->SUC", "C:01"},
      {"FIELD->PPV", "C:0000"},
      {"CLIENTES->CCOD", "C:000123"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.text), c.expected) << c.text;
}

TEST_F(ExprNamesTest, AFieldHidesARunWideValueOfTheSameName) {
  resolver.current = "CLIENTES";
  EXPECT_EQ(Run("CCOD"), "C:000123");
  EXPECT_EQ(Run("M->CCOD"), "C:shadowed");
}

TEST_F(ExprNamesTest, UnknownNamesAndAliasesRaiseErrors) {
  const struct {
    const char* text;
    const char* operation;
  } cases[] = {
      {"NOSUCH", "NOSUCH"},
      {"FIELD->SUC", "FIELD->SUC"},  // a run-wide value, not a field
      {"M->PSUC", "M->PSUC"},        // a field, not a run-wide value
      {"CLIENTES->NOSUCH", "CLIENTES->NOSUCH"},
      {"NOAREA->CCOD", "NOAREA"},
      {"NOAREA->(1)", "NOAREA"},
  };
  for (const auto& c : cases) {
    try {
      Run(c.text);
      ADD_FAILURE() << c.text << " gave no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.operation(), c.operation) << c.text;
    }
  }
  // A failing alias->(...) still selects the previous area again.
  EXPECT_THROW(Run("CLIENTES->(NOSUCH)"), RuntimeError);
  EXPECT_EQ(resolver.current, "PARAMVEN");
}

// The request layer registers the system's own functions; a call with literal and field
// arguments reaches them with the evaluated values.
TEST_F(ExprNamesTest, RegisteredFunctionsGetEvaluatedArguments) {
  std::vector<std::string> calls;
  FunctionEntry definition;
  definition.name = "MeDaValorE";
  definition.min_args = 2;
  definition.max_args = 6;
  definition.reader = false;
  definition.body = [&calls](CallContext&, std::span<const Value> args) {
    std::string call;
    for (const Value& v : args) call += Show(v) + ";";
    calls.push_back(call);
    return Value("Acme SA");
  };
  functions->Register(definition);
  EXPECT_EQ(Run("MEDAVALORE('Clientes', 'CliCod', 'CRaso', PSUC+PPV, 50)"), "C:Acme SA");
  EXPECT_EQ(Run("medavalore(\"Clientes\",,[CRaso],PCOD)"), "C:Acme SA");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "C:Clientes;C:CliCod;C:CRaso;C:010000;N:50;");
  EXPECT_EQ(calls[1], "C:Clientes;U:;C:CRaso;C:E07;");
  // TYPE() does not call a function that is not a plain reader.
  EXPECT_EQ(Run("TYPE('MeDaValorE(1, 2)')"), "C:UI");
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_FALSE(Expression::Compile("MEDAVALORE(1, 2)", functions).CallsOnlyReaders());
  EXPECT_TRUE(Expression::Compile("UPPER(PSUC)", functions).CallsOnlyReaders());
}

TEST_F(ExprNamesTest, CompiledExpressionIsReusedForEveryRecord) {
  Expression filter = Expression::Compile("PSUC = SUC .AND. PPV # HIDEPV", functions);
  const char* branches[] = {"01", "02", "01"};
  const bool expected[] = {true, false, true};
  for (int i = 0; i < 3; ++i) {
    resolver.Area("PARAMVEN").fields["PSUC"] = Value(branches[i]);
    EXPECT_EQ(filter.EvaluateCondition(resolver), expected[i]) << i;
  }
}

// Client texts can only read. Whatever they hold, the world they see is unchanged afterwards
// and the attempts to do more are refused as syntax errors or unknown functions.
TEST_F(ExprNamesTest, HostileTextsCannotChangeOrRunAnything) {
  const char* texts[] = {
      "SUC := 'XX'",
      "SUC = 'XX'",  // a comparison, not an assignment
      "PSUC++",
      "&('SUC')",
      "{|| SUC}",
      "RUN('rm -rf /')",
      "__RUN('ls')",
      "FERASE('x')",
      "MEMOWRIT('x', 'y')",
      "DBDELETE()",
      "ERASE x",
      "FOPEN('/etc/passwd')",
      "FILE('/etc/passwd')",
      "MEMOREAD('/etc/passwd')",
      "REPLACE PSUC WITH 'X'",
      "CLIENTES->CCOD := 'X'",
      "TYPE('SUC := 1')",
      "TYPE('FERASE(\"x\")')",
      "SETENV('X')",
      "GETENV('HOME')",
      "ORDSETFOCUS(1)",
      "DBGOTO(1)",
      "SELECT('X')",
  };
  const auto before_areas = resolver.areas.size();
  const auto before_variables = resolver.variables;
  for (const char* text : texts) {
    try {
      Run(text);
    } catch (const RuntimeError&) {
    }
  }
  EXPECT_EQ(resolver.areas.size(), before_areas);
  EXPECT_EQ(resolver.current, "PARAMVEN");
  ASSERT_EQ(resolver.variables.size(), before_variables.size());
  for (const auto& [name, value] : before_variables) {
    EXPECT_TRUE(ValuesExactlyEqual(resolver.variables[name], value)) << name;
  }
  EXPECT_EQ(Show(resolver.Area("PARAMVEN").fields["PSUC"]), "C:01");
  EXPECT_THROW(Run("FERASE('x')"), RuntimeError);
  EXPECT_THROW(Run("SUC := 'XX'"), RuntimeError);
  EXPECT_EQ(Run("TYPE('SUC := 1')"), "C:UE");
}

}  // namespace
}  // namespace morvento::xbase::testing
