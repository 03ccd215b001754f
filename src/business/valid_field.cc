/*
 * Reports whether the current work area's table has a field whose trimmed name matches the given
 * name, ignoring case. Without a current area the answer is false.
 */
#include "business/valid_field.h"

#include "xbase/core/text.h"

namespace morvento::business {

bool ValidField(tables::RunContext& run, std::string_view name) {
  xbase::WorkArea* area = run.areas().current();
  if (area == nullptr) return false;
  const std::string wanted = xbase::Upper(xbase::AllTrim(name));
  for (const auto& field : area->table().fields()) {
    if (xbase::Upper(xbase::AllTrim(field.name)) == wanted) return true;
  }
  return false;
}

}  // namespace morvento::business
