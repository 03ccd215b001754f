// What the statement and the collections report take from the request before they read a
// table: the company whose documents are shown, and the branch and point of sale that ask.
#ifndef MORVENTO_REPORTS_REPORT_SCOPE_H_
#define MORVENTO_REPORTS_REPORT_SCOPE_H_

#include <string>
#include <string_view>

#include "tables/run_context.h"
#include "xbase/core/value.h"

namespace morvento::reports {

struct ReportScope {
  xbase::Value numemp = "   ";  // company number (`enum` of `principa_empresas`), as sent
  std::string suc = "00";       // requesting branch
  std::string pv = "5120";      // requesting point of sale
};

// The company code of a company number: `ecod` of the `principa_empresas` row whose `enum`
// is `numemp`; 8 blanks when there is none or the database cannot answer.
std::string CompanyCodeOf(tables::RunContext& run, const xbase::Value& numemp);

// Sets `PUBLICCODEMP`, `SUC` and `PV` from the scope, and the branch's company filing switch
// `NOFILEMPSUC` from `SNOFILEMP` of its `Principa\Sucursal` record; when that cannot be read
// the switch is false and `log_line` is logged.
void ApplyReportScope(tables::RunContext& run, const ReportScope& scope, std::string_view log_line);

}  // namespace morvento::reports

#endif  // MORVENTO_REPORTS_REPORT_SCOPE_H_
