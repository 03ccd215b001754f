/*
 * Builds a retention concept's printed name by prefixing "Ot.Ret. " to its RotuCom description,
 * padded to 15, giving a 23-character result.
 */
#include "business/retention_concepts.h"

#include "business/helper_table.h"
#include "xbase/core/text.h"

namespace morvento::business {

namespace {

constexpr std::string_view kConceptTable = "Compras\\RotuCom";
constexpr std::string_view kConceptTag = "RotuCod";
constexpr std::string_view kPrefix = "Ot.Ret. ";
constexpr std::size_t kNameWidth = 15;

}  // namespace

std::string DaNomRotuCom(tables::RunContext& run, std::string_view code) {
  std::string name;
  HelperTable table(run, kConceptTable);
  if (xbase::WorkArea* area = table.area(); area != nullptr && area->FieldPos("RDES")) {
    KeepPosition keep(*area);
    // A blank code skips the lookup, so it always gives the blank name.
    if (!xbase::RTrim(code).empty() && FindByKey(*area, kConceptTag, "RCOD", code)) {
      const xbase::Value description = area->FieldGet("RDES");
      if (description.is_character()) name = description.text();
    }
  }
  // For example, a description "Ganancias" gives "Ot.Ret. Ganancias" followed by six blanks.
  return std::string(kPrefix) + xbase::PadRight(name, kNameWidth);
}

}  // namespace morvento::business
