/*
 * Compiles expressions with the standard function table and evaluates them through a
 * WorkAreaResolver. The resolver reads fields of the current area, alias->field and alias->(expr)
 * of other areas, and run-wide variables from a callback. The fixture holds one branch row and one
 * customer row. Tests check the values, that errors leave the selected area unchanged, and the
 * type and width a key expression takes from the field list.
 */
#include "xbase/area/work_area_resolver.h"

#include <gtest/gtest.h>

#include <map>

#include "common/temp_dir.h"
#include "platform/file_system.h"
#include "xbase/core/runtime_error.h"
#include "xbase/expr/expr_expression.h"
#include "xbase/expr/expr_standard_functions.h"

namespace morvento::xbase {
namespace {

class WorkAreaResolverTest : public ::testing::Test {
 protected:
  WorkAreaResolverTest() {
    DbfTable::Create(context_, dir_.File("clientes.dbf"),
                     {{"CCOD", 'C', 6}, {"CSALDO", 'N', 10, 2}, {"CSUC", 'C', 2}});
    DbfTable::Create(context_, dir_.File("sucursal.dbf"), {{"SCOD", 'C', 2}, {"SDES", 'C', 20}});
    WorkArea* suc = areas_.Use(dir_.File("sucursal.dbf"), {}, ShareMode::kExclusive);
    suc->AppendBlank();
    suc->FieldPut("SCOD", Value("01"));
    suc->FieldPut("SDES", Value("Rosario"));
    // clientes is opened last, and the tests expect CLIENTES to be the current area, so
    // unqualified names such as CCOD read it.
    WorkArea* cli = areas_.Use(dir_.File("clientes.dbf"), {}, ShareMode::kExclusive);
    cli->AppendBlank();
    cli->FieldPut("CCOD", Value("000123"));
    cli->FieldPut("CSALDO", Value(1500.5));
    cli->FieldPut("CSUC", Value("01"));
    cli->Flush();
  }

  Value Eval(std::string_view text) {
    return Expression::Compile(text, functions_).Evaluate(resolver_);
  }

  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2024, 5, 31, 10, 0, 0}};
  // context_ is built from fs_ and clock_, so those must be declared above it; areas_ and
  // resolver_ likewise come after what they use.
  TableContext context_{fs_, clock_};
  testing::TempDir dir_;
  WorkAreas areas_{context_};
  ExprSettings settings_;
  // std::less<> lets find take the string_view name without building a string.
  std::map<std::string, Value, std::less<>> variables_{{"SUC", Value("01")}};
  // The callback answers variable names: false for an unknown name, otherwise the stored value
  // assigned to out.
  WorkAreaResolver resolver_{areas_, settings_, clock_, [this](std::string_view name, Value& out) {
                               auto it = variables_.find(name);
                               if (it == variables_.end()) return false;
                               out = it->second;
                               return true;
                             }};
  std::shared_ptr<FunctionTable> functions_ = MakeStandardFunctionTable();
};

TEST_F(WorkAreaResolverTest, FieldsAliasesAndRunWideValues) {
  EXPECT_EQ(Eval("CCOD + '-' + CSUC").text(), "000123-01");
  EXPECT_DOUBLE_EQ(Eval("CSALDO * 2").number(), 3001);
  // CSUC = SUC compares a field with the variable SUC, both holding 01.
  EXPECT_TRUE(Eval("CSUC = SUC .AND. SUCURSAL->SCOD == '01'").logical());
  EXPECT_EQ(Eval("TRIM(SUCURSAL->SDES)").text(), "Rosario");
  EXPECT_EQ(Eval("SUCURSAL->(RECNO())").number(), 1);
  // RECCOUNT counts the current area's single record, padded by STR to width 3.
  EXPECT_EQ(Eval("STR(RECCOUNT(), 3)").text(), "  1");
  // The current area is the same after an alias-> evaluation.
  EXPECT_EQ(areas_.current()->alias(), "CLIENTES");
}

TEST_F(WorkAreaResolverTest, UnknownAliasAndFieldAreErrors) {
  EXPECT_THROW(Eval("NOSUCH->CCOD"), RuntimeError);
  EXPECT_THROW(Eval("NOSUCHFIELD"), RuntimeError);
  EXPECT_EQ(areas_.current()->alias(), "CLIENTES");
  // An error inside alias->(...) still gives the selection back.
  EXPECT_THROW(Eval("SUCURSAL->(NOSUCHFIELD)"), RuntimeError);
  EXPECT_EQ(areas_.current()->alias(), "CLIENTES");
}

TEST_F(WorkAreaResolverTest, KeyShapeComesFromTheFieldList) {
  const ExprShape shape = Expression::Compile("CCOD+CSUC", functions_).Shape(resolver_);
  EXPECT_EQ(shape.type, 'C');
  // Width 8 is CCOD's 6 plus CSUC's 2.
  EXPECT_EQ(shape.width, 8);
}

}  // namespace
}  // namespace morvento::xbase
