/*
 * Advances a temporary table name one step in odometer order, turning each trailing Z into A and
 * carrying leftwards.
 */
#include "tables/temp_names.h"

#include "xbase/core/text.h"

namespace morvento::tables {

std::string IncNameTem(std::string_view name) {
  std::string out = xbase::AllTrim(name);
  // An empty or all-blank name skips this loop and comes back as "A".
  for (std::size_t i = out.size(); i > 0; --i) {
    char& c = out[i - 1];
    if (c != 'Z') {
      c = static_cast<char>(c + 1);
      return out;
    }
    c = 'A';
  }
  return "A" + out;
}

}  // namespace morvento::tables
