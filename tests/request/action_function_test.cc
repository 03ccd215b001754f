// The dispatch of the `function` action: which keyword a name selects.
#include "request/action_function.h"

#include <gtest/gtest.h>

namespace morvento::request {
namespace {

struct NameCase {
  const char* name;
  const char* keyword;  // nullptr: no function
};

TEST(ActionFunctionTest, NamesSelectKeywordsByCaseSensitivePrefix) {
  const NameCase cases[] = {
      {"RankinDeVentas", "RankinDeVentas"},
      {"RankinDeVentasXYZ", "RankinDeVentas"},
      {"rankinDeVentas", nullptr},
      {"PagosxVentas", "PagosxVenta"},
      {"CobranzasxVenta", "CobranzasxVenta"},
      {"SaldoEmpleados", "SaldoEmpleados"},
      {"SaldoEmpleado", nullptr},
      {"extractoCliente", "extractoCliente"},
      {"HabilOnLine", "HabilOnLine"},
      {"", nullptr},
      {"Otra", nullptr},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FunctionEntry* entry = FindFunction(c.name);
    if (c.keyword == nullptr) {
      EXPECT_EQ(entry, nullptr);
    } else {
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->keyword, c.keyword);
    }
  }
}

// A keyword listed after another keyword it begins with could never be selected.
TEST(ActionFunctionTest, NoKeywordIsHiddenByAnEarlierOne) {
  const auto table = FunctionTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(FindFunction(table[i].keyword), &table[i]) << table[i].keyword;
  }
}

}  // namespace
}  // namespace morvento::request
