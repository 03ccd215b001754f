// The tax rates in force: VAT (`Ventas\AlicuIVA`, GETDGI), the provincial gross-income
// withholding (`Ventas\AlicuDGR`, GETDGR), and the VAT condition of the acting branch
// (CHECKIVAXSUC).
//
// A rate table holds one record per change, in date order (`AFecha`); the rate in force on a
// date is the last record dated on or before it. A date before the first record takes the
// first record (as the business system does); an empty or missing table gives zeros.
#ifndef MORVENTO_BUSINESS_TAX_RATES_H_
#define MORVENTO_BUSINESS_TAX_RATES_H_

#include <optional>
#include <string>
#include <string_view>

#include "tables/run_context.h"
#include "xbase/core/date.h"

namespace morvento::business {

struct VatRates {
  double iva1 = 0;         // IVA1: `AIn`, registered taxpayers
  double iva2 = 0;         // IVA2: `ANoIn`, unregistered
  double iva3 = 0;         // IVA3: `AInSer`, services to registered
  double iva4 = 0;         // IVA4: `AInSerNo`, services to unregistered
  double naliperiva1 = 0;  // NALIPERIVA1: `APer1`, VAT perception 1
  double naliperiva2 = 0;  // NALIPERIVA2: `APer2`, VAT perception 2
};

// GETDGI: the VAT rates in force on `date` (default: the run's today).
VatRates GetDgi(tables::RunContext& run, std::optional<xbase::Date> date = std::nullopt);

struct ProvincialRates {
  double ingbru = 0;       // INGBRU: the withholding rate
  double nbaseminima = 0;  // NBASEMINIMA: `ABaseMin`, the minimum taxable base
  bool lacumdgr = false;   // LACUMDGR: `AAcum`, amounts accumulate
};

// GETDGR: the withholding of a customer. Only a customer subject to it (`subject` "S") gets a
// rate: his own when positive, else the rate in force today for his tax condition ("I" `AIn`,
// "N" `ANoIn`, "E" and any other 0).
ProvincialRates GetDgr(tables::RunContext& run, std::string_view condition,
                       std::string_view subject = "N", double own_rate = 0);

// CHECKIVAXSUC: in the caller's `SUCURSAL`, the record of branch `SUC`; when found with a
// non-blank `SIva`, `coniva` (CONIVA) takes it and the answer is true. Otherwise `coniva` is
// left as it is.
bool CheckIvaXSuc(tables::RunContext& run, std::string& coniva);

}  // namespace morvento::business

#endif  // MORVENTO_BUSINESS_TAX_RATES_H_
