/*
 * Prepares a report's scope. It looks up the company code in the SQL table `principa_empresas` and
 * stores it with the requesting branch and point of sale. It then reads the branch's company
 * filing switch from `Principa\Sucursal`. Any lookup failure falls back to blanks or false instead
 * of raising.
 */
#include "reports/report_scope.h"

#include "business/public_values.h"
#include "reports/report_tables.h"
#include "sql/sql_functions.h"
#include "xbase/core/text.h"

namespace morvento::reports {

namespace {

constexpr std::size_t kCompanyCodeWidth = 8;

}  // namespace

std::string CompanyCodeOf(tables::RunContext& run, const xbase::Value& numemp) {
  const std::string blank(kCompanyCodeWidth, ' ');
  // Without a SQL connection or data source, no query is made.
  if (run.sql() == nullptr || run.sql()->data_source == nullptr) return blank;
  try {
    const xbase::Value code = sql::MedaValorSql(*run.sql()->data_source, "principa_empresas",
                                                {"enum"}, std::string("ecod"), numemp, blank);
    // A non-text result also gives the blank code. A shorter code is padded to 8 characters.
    return code.is_character() ? xbase::PadRight(code.text(), kCompanyCodeWidth) : blank;
  } catch (const std::exception&) {
    return blank;
  }
}

void ApplyReportScope(tables::RunContext& run, const ReportScope& scope,
                      std::string_view log_line) {
  business::PublicValues& values = business::Public(run);
  values.publiccodemp = CompanyCodeOf(run, scope.numemp);
  run.suc = scope.suc;
  run.pv = scope.pv;
  try {
    // An already open Sucursal area is reused. The order is forced to SucuCod in both cases
    // because a reused area may be under another order.
    xbase::WorkArea* sucursal = run.areas().Find("Sucursal");
    if (sucursal == nullptr) sucursal = &OpenOrderedTable(run, "Principa\\Sucursal", "SucuCod");
    sucursal->OrdSetFocus("SucuCod");
    values.nofilempsuc =
        sucursal->Seek(xbase::Value(run.suc), false) && sucursal->FieldGet("SNOFILEMP").logical();
  } catch (const std::exception&) {
    // The company code, SUC and PV are already set when this fallback runs.
    run.Log(log_line);
    values.nofilempsuc = false;
  }
}

}  // namespace morvento::reports
