// The business tables the reports read, opened through the table opener and driven through
// their work areas: the reports walk whole index ranges (a customer's documents, the days of
// a date range), and the work area's seek and skip are the engine's own.
#ifndef MORVENTO_REPORTS_REPORT_TABLES_H_
#define MORVENTO_REPORTS_REPORT_TABLES_H_

#include <stdexcept>
#include <string>
#include <string_view>

#include "tables/run_context.h"
#include "xbase/area/work_area.h"

namespace morvento::reports {

// A table a report needs could not be opened, or lacks the order the report walks.
class ReportTableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Opens a dBase table by its logical name (`Ventas\Facturas`) and answers its work area, in
// the order the opener left it. Raises ReportTableError when the table is not a dBase table
// or was not opened (refused, cancelled); the opener's own errors (a missing file) pass
// through.
xbase::WorkArea& OpenReportTable(tables::RunContext& run, std::string_view logical_name);
// The same with `tag` as the controlling order, or the table's first order when `tag` is
// empty; a table without that order raises ReportTableError (a report seeks in it).
xbase::WorkArea& OpenOrderedTable(tables::RunContext& run, std::string_view logical_name,
                                  std::string_view tag);

// A text field of the current record, or "" when the value is not a text.
std::string TextField(xbase::WorkArea& area, std::string_view field);
// A numeric field of the current record, or 0 when the value is not a number.
double NumberField(xbase::WorkArea& area, std::string_view field);

}  // namespace morvento::reports

#endif  // MORVENTO_REPORTS_REPORT_TABLES_H_
