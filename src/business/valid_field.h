// VALIDFIELD: whether the current work area has a field of a name.
#ifndef MORVENTO_BUSINESS_VALID_FIELD_H_
#define MORVENTO_BUSINESS_VALID_FIELD_H_

#include <string_view>

#include "tables/run_context.h"

namespace morvento::business {

// Trimmed field names compared with the trimmed, upper-cased name; false when no area is open.
bool ValidField(tables::RunContext& run, std::string_view name);  // VALIDFIELD

}  // namespace morvento::business

#endif  // MORVENTO_BUSINESS_VALID_FIELD_H_
