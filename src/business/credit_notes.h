// NUMNCRC: the invoice numbers a credit note credits, from `Ventas\CrediFac` (tag "Crpornc":
// one record per credited invoice, `CNC` the credit note code, `CFac` the invoice code).
#ifndef MORVENTO_BUSINESS_CREDIT_NOTES_H_
#define MORVENTO_BUSINESS_CREDIT_NOTES_H_

#include <string>
#include <string_view>

#include "tables/run_context.h"

namespace morvento::business {

// Each credited invoice found in the caller's `FACTURAS` (sought in its current order, which
// the caller sets to the invoice code) as the last 8 characters of its `FNum` followed by a
// comma: "00001234,00001240,"; empty when nothing is credited. `FACTURAS` is left on the record
// it stood on.
std::string NumNcRc(tables::RunContext& run, std::string_view credit_note);  // NUMNCRC

}  // namespace morvento::business

#endif  // MORVENTO_BUSINESS_CREDIT_NOTES_H_
