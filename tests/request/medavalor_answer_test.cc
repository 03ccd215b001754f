#include "request/medavalor_answer.h"

#include <gtest/gtest.h>

#include "xbase/core/structure.h"

namespace morvento::request {
namespace {

using xbase::Date;
using xbase::Value;

TEST(MedaValorAnswer, LayoutAndRendering) {
  const std::string answer =
      MedaValorAnswer({"CRASO", "CSALDO", "CACTIVO", "CFECHA", "NEG"},
                      {Value("  Perez \"El Flaco\"   "), Value(1234.5), Value(true),
                       Value(Date::FromCivil(2024, 3, 7)), Value(-0.004)});
  EXPECT_EQ(answer,
            "{\"CRASO\" : \"Perez \\\"El Flaco\\\"\",\"CSALDO\" : 1234.50,\"CACTIVO\" : true,"
            "\"CFECHA\" : \"07/03/2024\",\"NEG\" : 0.00}\r\n");
}

TEST(MedaValorAnswer, EmptyFieldsAndOtherKinds) {
  EXPECT_EQ(MedaValorAnswer({}, {}), "{}\r\n");
  // A kind the answer has no form for stays valid JSON.
  EXPECT_EQ(MedaValorAnswer({"X"}, {Value()}), "{\"X\" : null}\r\n");
  // Backslashes are escaped too, so the answer parses.
  EXPECT_EQ(RenderLookupValue(Value("C:\\DATOS")), "\"C:\\\\DATOS\"");
  EXPECT_EQ(RenderLookupValue(Value(-12.345)), "-12.35");
}

}  // namespace
}  // namespace morvento::request
