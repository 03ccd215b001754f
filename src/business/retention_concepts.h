// DANOMROTUCOM: the printed name of a retention concept of `Compras\RotuCom` (`RCod` the
// concept code, `RDes` its description).
#ifndef MORVENTO_BUSINESS_RETENTION_CONCEPTS_H_
#define MORVENTO_BUSINESS_RETENTION_CONCEPTS_H_

#include <string>
#include <string_view>

#include "tables/run_context.h"

namespace morvento::business {

// "Ot.Ret. " + the first 15 characters of `RDes` (padded to 15) of the concept whose `RCod`
// equals the code (trimmed, exactly); "Ot.Ret. " + 15 blanks when there is none.
std::string DaNomRotuCom(tables::RunContext& run, std::string_view code);  // DANOMROTUCOM

}  // namespace morvento::business

#endif  // MORVENTO_BUSINESS_RETENTION_CONCEPTS_H_
