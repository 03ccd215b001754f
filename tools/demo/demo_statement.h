// Customers and documents that exercise the account statement and the collections report:
// a customer keeping his account in dollars with documents in both currencies, paid
// instalments and a credit note with deliveries, a peso customer with dollar documents,
// kinds T and L, several documents on one day, excluded states and payments, documents of the
// hidden point of sale and of the second branch, a customer with history only before the
// usual ranges, an unknown currency, and an internal receipt of the series "CI". Fixed rows
// appended after the generated ones, so the generated tables keep their bytes.
#ifndef MORVENTO_TOOLS_DEMO_DEMO_STATEMENT_H_
#define MORVENTO_TOOLS_DEMO_DEMO_STATEMENT_H_

#include "demo_rows.h"

namespace morvento::demo {

// The customers these rows add after the generated ones.
inline constexpr int kStatementCustomers = 4;

void AddStatementRows(DemoRows& rows);

}  // namespace morvento::demo

#endif  // MORVENTO_TOOLS_DEMO_DEMO_STATEMENT_H_
