// CONTROLPVCLIFAC: the point of sale at which a customer is invoiced in a branch, from the
// MySQL table `Ventas\CliPVFac` (column `CPV` of the row whose `CCli` and `CSuc` equal the
// customer and the branch); four blanks when there is no such row.
#ifndef MORVENTO_REQUEST_INVOICING_POINT_H_
#define MORVENTO_REQUEST_INVOICING_POINT_H_

#include <string>

#include "tables/run_context.h"

namespace morvento::request {

// The dataset is private to the call and closed before it returns; the work area that was
// current is selected again.
std::string ControlPvCliFac(tables::RunContext& run, const std::string& branch,
                            const std::string& customer);  // CONTROLPVCLIFAC

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_INVOICING_POINT_H_
