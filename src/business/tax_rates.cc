/*
 * Looks up VAT and withholding rates in dated rate tables, and reads the branch VAT condition from
 * Sucursal. GoToRateInForce scans a rate table from the top and backs up one record to the last
 * change dated on or before the date. GetDgi reads the VAT fields there, and GetDgr reads the
 * withholding fields for today. Each lookup restores the table's order and record when it returns.
 */
#include "business/tax_rates.h"

#include "business/helper_table.h"
#include "xbase/core/text.h"

namespace morvento::business {

namespace {

constexpr std::string_view kVatTable = "Ventas\\AlicuIVA";
constexpr std::string_view kWithholdingTable = "Ventas\\AlicuDGR";
constexpr std::string_view kRateDate = "AFECHA";
constexpr std::string_view kSubjectToWithholding = "S";
constexpr std::string_view kRegistered = "I";
constexpr std::string_view kUnregistered = "N";

constexpr std::string_view kBranchTable = "Principa\\Sucursal";
constexpr std::string_view kBranchTag = "SucuCod";
constexpr std::string_view kBranchCode = "SCOD";
constexpr std::string_view kBranchVat = "SIVA";

// A field the table lacks, or a non-numeric value, reads as 0.
double NumberField(xbase::WorkArea& area, std::string_view name) {
  if (!area.FieldPos(name)) return 0;
  const xbase::Value value = area.FieldGet(name);
  return value.is_numeric() ? value.number() : 0;
}

// Stands on the rate record in force on `date`: the last one dated on or before it, in the
// table's order; the first record when every one is later. False for an empty table.
bool GoToRateInForce(xbase::WorkArea& area, xbase::Date date) {
  if (!area.FieldPos(kRateDate)) return false;
  area.GoTop();
  if (area.Eof()) return false;
  // A record whose AFECHA is not a date does not stop the scan.
  while (!area.Eof()) {
    const xbase::Value from = area.FieldGet(kRateDate);
    if (from.is_date() && from.date() > date) break;
    area.Skip(1);
  }
  // For example, with changes dated January, March and June and a date in April, the scan stops on
  // June and this step backs up to March. With no later change, the scan reaches the end and this
  // step lands on the last record.
  area.Skip(-1);
  return !area.Eof();
}

xbase::Date Today(tables::RunContext& run) { return xbase::DateOf(run.clock().Now()); }

}  // namespace

VatRates GetDgi(tables::RunContext& run, std::optional<xbase::Date> date) {
  VatRates rates;
  HelperTable table(run, kVatTable);
  xbase::WorkArea* area = table.area();
  if (area == nullptr) return rates;
  KeepPosition keep(*area);
  if (!GoToRateInForce(*area, date.value_or(Today(run)))) return rates;
  rates.iva1 = NumberField(*area, "AIN");
  rates.iva2 = NumberField(*area, "ANOIN");
  rates.iva3 = NumberField(*area, "AINSER");
  rates.iva4 = NumberField(*area, "AINSERNO");
  rates.naliperiva1 = NumberField(*area, "APER1");
  rates.naliperiva2 = NumberField(*area, "APER2");
  return rates;
}

ProvincialRates GetDgr(tables::RunContext& run, std::string_view condition,
                       std::string_view subject, double own_rate) {
  ProvincialRates rates;
  // Any subject not starting with "S", including the default "N", gives all zeros.
  if (!subject.starts_with(kSubjectToWithholding)) return rates;
  // A positive own rate leaves the minimum base and the accumulate flag at their defaults, with no
  // table read.
  if (own_rate > 0) {
    rates.ingbru = own_rate;
    return rates;
  }
  HelperTable table(run, kWithholdingTable);
  xbase::WorkArea* area = table.area();
  if (area == nullptr) return rates;
  KeepPosition keep(*area);
  if (!GoToRateInForce(*area, Today(run))) return rates;
  // A condition other than "I" or "N" keeps a zero rate but still reads the minimum base and the
  // accumulate flag.
  if (condition.starts_with(kRegistered)) {
    rates.ingbru = NumberField(*area, "AIN");
  } else if (condition.starts_with(kUnregistered)) {
    rates.ingbru = NumberField(*area, "ANOIN");
  }
  rates.nbaseminima = NumberField(*area, "ABASEMIN");
  if (area->FieldPos("AACUM")) {
    const xbase::Value accumulates = area->FieldGet("AACUM");
    // A non-logical AACUM counts as false.
    rates.lacumdgr = accumulates.is_logical() && accumulates.logical();
  }
  return rates;
}

bool CheckIvaXSuc(tables::RunContext& run, std::string& coniva) {
  HelperTable table(run, kBranchTable);
  xbase::WorkArea* area = table.area();
  if (area == nullptr || !area->FieldPos(kBranchVat)) return false;
  KeepPosition keep(*area);
  if (!FindByKey(*area, kBranchTag, kBranchCode, run.suc)) return false;
  const xbase::Value vat = area->FieldGet(kBranchVat);
  // A blank or non-text SIva leaves coniva untouched and answers false.
  if (!vat.is_character() || xbase::AllTrim(vat.text()).empty()) return false;
  coniva = vat.text();
  return true;
}

}  // namespace morvento::business
