/*
 * Tests Shape, which works out an expression's result type, width and decimals from the resolver's
 * field descriptions alone. Widths add up across concatenation and come from function arguments
 * such as SUBSTR's length. The shape is Unknown when a name is unknown or when two IIF branches
 * disagree on type. The last test checks that the promised width equals the length of the text
 * that Evaluate actually gives.
 */
#include <gtest/gtest.h>

#include "xbase/expr_map_resolver.h"

namespace morvento::xbase::testing {
namespace {

// Index keys need the result type and width before any record is read; the resolver knows the
// fields' sizes only (their values here are NIL, so nothing is evaluated by accident).
TEST(ExprShapeTest, IndexKeysOfTheCatalogue) {
  MapResolver resolver;
  resolver.current = "T";
  resolver.Area("T")
      .Field("FCLI", Value(), {'C', 6, 0})
      .Field("FCOMPRO", Value(), {'C', 2, 0})
      .Field("FTER", Value(), {'L', 1, 0})
      .Field("FFECHA", Value(), {'D', 8, 0})
      .Field("CCARTERA", Value(), {'L', 1, 0})
      .Field("CFECHA", Value(), {'D', 8, 0})
      .Field("CPLA", Value(), {'C', 3, 0})
      .Field("CTAR", Value(), {'C', 2, 0})
      .Field("CCUO", Value(), {'N', 3, 0})
      .Field("ADES", Value(), {'C', 50, 0})
      .Field("ORDERID", Value(), {'I', 4, 0})
      .Field("PRODUCTID", Value(), {'I', 4, 0})
      .Field("IMPORTE", Value(), {'N', 12, 2})
      .Field("NOTAS", Value(), {'M', 10, 0});
  // SUC exists only as a run-wide value. "LEFT(ADES, 10)+SUC" therefore takes its 2 characters
  // from the variable's value, since it has no field shape.
  resolver.variables["SUC"] = Value("01");
  auto functions = MakeStandardFunctionTable();
  // Worked widths. FCLI+DTOS(FFECHA) is 6+8 = 14. CPLA+CTAR+STRZERO(CCUO,2) is 3+2+2 = 7.
  // SUBSTR(ADES,41) is 50-41+1 = 10. Each STR of an 'I' field is 10, so two make 20. CCUO*2 has no
  // fixed width (-1), and so has the memo NOTAS.
  const struct {
    const char* key;
    ExprShape shape;
  } cases[] = {
      {"FCLI+DTOS(FFECHA)", ExprShape::Character(14)},
      {"FCLI+FCOMPRO+IIF(FTER,\"T\",\" \")", ExprShape::Character(9)},
      {"IIF(CCARTERA,\" \",\"!\")+DTOS(CFECHA)", ExprShape::Character(9)},
      {"IIF(CCARTERA,\" \",\"!\")+NOSUCH", ExprShape::Unknown()},
      {"CPLA+CTAR+STRZERO(CCUO,2)", ExprShape::Character(7)},
      {"UPPER(ADES)", ExprShape::Character(50)},
      {"ALLTRIM(UPPER(ADES))", ExprShape::Character(50)},
      {"STR(ORDERID)+STR(PRODUCTID)", ExprShape::Character(20)},
      {"STR(IMPORTE)", ExprShape::Character(12)},
      {"STR(IMPORTE, 8, 1)", ExprShape::Character(8)},
      {"SUBSTR(ADES, 3, 5)", ExprShape::Character(5)},
      {"SUBSTR(ADES, 41)", ExprShape::Character(10)},
      {"LEFT(ADES, 10)+SUC", ExprShape::Character(12)},
      {"PADR(FCLI, 20)", ExprShape::Character(20)},
      {"FFECHA", ExprShape::Date()},
      {"FFECHA+30", ExprShape::Date()},
      {"IMPORTE", ExprShape::Numeric(12, 2)},
      {"CCUO*2", ExprShape::Numeric(-1, 0)},
      {"FTER", ExprShape::Logical()},
      {".NOT.DELETED()", ExprShape::Logical()},
      {"FCLI = SUC", ExprShape::Logical()},
      {"NOTAS", ExprShape::Character(-1)},
      {"IIF(FTER, 1, 'x')", ExprShape::Unknown()},
      {"TRANSFORM(IMPORTE, '999')", ExprShape::Unknown()},
  };
  for (const auto& c : cases) {
    const ExprShape shape = Expression::Compile(c.key, functions).Shape(resolver);
    EXPECT_EQ(shape.type, c.shape.type) << c.key;
    EXPECT_EQ(shape.width, c.shape.width) << c.key;
    // Decimals mean something only for numeric results, so they are compared only then.
    if (shape.type == 'N') {
      EXPECT_EQ(shape.decimals, c.shape.decimals) << c.key;
    }
  }
}

// The aliased parts are sized from area B (4, and 4+1 with the literal). Afterwards the current
// area must be A again.
TEST(ExprShapeTest, AliasedKeysLookInTheirArea) {
  MapResolver resolver;
  resolver.current = "A";
  resolver.Area("A");
  resolver.Area("B").Field("BCOD", Value(), {'C', 4, 0});
  auto functions = MakeStandardFunctionTable();
  EXPECT_EQ(Expression::Compile("B->BCOD", functions).Shape(resolver), ExprShape::Character(4));
  EXPECT_EQ(Expression::Compile("B->(BCOD+'x')", functions).Shape(resolver),
            ExprShape::Character(5));
  EXPECT_EQ(resolver.current, "A");
}

// The key a shape promises is the key evaluation gives on a real record.
TEST(ExprShapeTest, ShapeWidthMatchesEvaluatedKey) {
  // Real values make Evaluate give real keys. "ABC"+"07"+"20240229" is 13 characters. STR(CCUO)
  // uses the N(3,0) size, so "  7"+"ABC" is 6. STR(CCUO,5,1) gives "  7.0", so 5+3 is 8.
  MapResolver resolver;
  resolver.current = "T";
  resolver.Area("T")
      .Field("CPLA", Value("ABC"), {'C', 3, 0})
      .Field("CCUO", Value(Numeric{7, 3, 0}), {'N', 3, 0})
      .Field("FFECHA", Value(Date::FromCivil(2024, 2, 29)), {'D', 8, 0});
  auto functions = MakeStandardFunctionTable();
  for (const char* key :
       {"CPLA+STRZERO(CCUO,2)+DTOS(FFECHA)", "STR(CCUO)+CPLA", "CPLA+STR(CCUO,5,1)"}) {
    Expression e = Expression::Compile(key, functions);
    // The evaluated text's length must equal the width Shape promised for the same expression.
    EXPECT_EQ(static_cast<int>(e.Evaluate(resolver).text().size()), e.Shape(resolver).width) << key;
  }
}

}  // namespace
}  // namespace morvento::xbase::testing
