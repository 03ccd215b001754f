// DAUSER: the name of a user of the business system (`Principa\Users`: `UNum` the user
// number, `UDes` the name).
#ifndef MORVENTO_BUSINESS_USER_NAMES_H_
#define MORVENTO_BUSINESS_USER_NAMES_H_

#include <string>
#include <string_view>

#include "tables/run_context.h"

namespace morvento::business {

// The name cut or padded to 30; 30 blanks when the user or the table is not found. The user
// number is compared as a value (bound, never spliced into the condition text), exactly.
std::string DaUser(tables::RunContext& run, std::string_view user);  // DAUSER

}  // namespace morvento::business

#endif  // MORVENTO_BUSINESS_USER_NAMES_H_
