#include "demo_orders.h"

#include "xbase/core/date.h"
#include "xbase/core/text.h"

namespace morvento::demo {
namespace {

using xbase::operator""_cp1252;
using xbase::Date;

void AddCustomers(DemoRows& rows) {
  rows.Append("Ventas\\Clientes")
      .Set("CCOD", std::string(kExemptCustomer))
      .Set("CRASO", "Cooperativa Escolar Río Cuarto"_cp1252)
      .Set("CIVA", "X")
      .Set("CEMAIL", "cooperativa@correo-demo.com.ar")
      .Set("CALTA", Date::FromCivil(2026, 2, 2));
  rows.Append("Ventas\\Clientes")
      .Set("CCOD", std::string(kKindGCustomer))
      .Set("CRASO", "Feria Franca Villa María"_cp1252)
      .Set("CIVA", "G")
      .Set("CEMAIL", "feria@correo-demo.com.ar")
      .Set("CALTA", Date::FromCivil(2026, 2, 2));
}

// The customer 0000007 is invoiced at point of sale 0003 of branch 00 (VENTAS_CLIPVFAC), so
// that point of sale gets its own record. The row that sends customer 0000010 to 01/0002 is
// left without one on purpose: an order for him must be refused.
void AddSalesParameters(DemoRows& rows) {
  rows.Append("Ventas\\ParamVen")
      .Set("PSUC", "00")
      .Set("PPV", "0003")
      .Set("PPED", "     !")
      .Set("PNUMP", 0)
      .Set("PNUMSLPR", 0)
      .Set("PDEPO", "001")
      .Set("PMOVPEN", "     !")
      .Set("PFILSUC", false);
  // The sample quotation request in MySQL already holds number 000100000001.
  for (Row& row : rows.Of("Ventas\\ParamVen")) {
    bool point_0001 = false, branch_00 = false;
    for (const auto& [field, value] : row.values) {
      if (field == "PPV" && value.is_character() && value.text() == "0001") point_0001 = true;
      if (field == "PSUC" && value.is_character() && value.text() == "00") branch_00 = true;
    }
    if (point_0001 && branch_00) row.Set("PNUMSLPR", 1);
  }
}

}  // namespace

void AddOrderRows(DemoRows& rows) {
  AddCustomers(rows);
  AddSalesParameters(rows);
}

}  // namespace morvento::demo
