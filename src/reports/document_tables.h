// The tables the document steps of GENERAPDF read, opened under their usual names before the
// voucher is looked up, and the design record of the voucher's branch.
#ifndef MORVENTO_REPORTS_DOCUMENT_TABLES_H_
#define MORVENTO_REPORTS_DOCUMENT_TABLES_H_

#include <string_view>

#include "tables/run_context.h"

namespace morvento::reports {

// Opens every table of the list (each left in its variable, its order selected). A table that
// cannot be opened is logged and left closed: the step that needs it then fails with the
// reason. Positions FEDESIGN on the row of `branch`, else on the row of branch "00".
void OpenDocumentTables(tables::RunContext& run, std::string_view branch);

}  // namespace morvento::reports

#endif  // MORVENTO_REPORTS_DOCUMENT_TABLES_H_
