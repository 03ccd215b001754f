// The fixed rows that web orders, quotation requests and remote enablement need, appended
// after the generated demo data (the SQL side is demo_orders.sql, loaded after
// demo_mysql.sql): customers of the VAT kinds "X" and "G", the sales parameters of the point
// of sale a customer is invoiced at, and a quotation counter past the sample request's number.
#ifndef MORVENTO_TOOLS_DEMO_DEMO_ORDERS_H_
#define MORVENTO_TOOLS_DEMO_DEMO_ORDERS_H_

#include <string_view>

#include "demo_rows.h"

namespace morvento::demo {

// A customer exempt from VAT (orders get the letter E) and one of kind "G" (letter B, no VAT
// per unit).
inline constexpr std::string_view kExemptCustomer = "0000403";
inline constexpr std::string_view kKindGCustomer = "0000404";

void AddOrderRows(DemoRows& rows);

}  // namespace morvento::demo

#endif  // MORVENTO_TOOLS_DEMO_DEMO_ORDERS_H_
