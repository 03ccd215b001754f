// NOMART: the printed description of an invoice line.
//
// It reads work areas the caller has opened (`RUBROS`, `ARTIECU`, `ARTICULO`, `ATRIBUTO`,
// `BONICON`, `INSUMOS`, `COMBUSTI`, `MEDICINE` and the line table) and selects the caller's
// area again at the end; an area that is not open counts as "not found". Rules, first match
// wins:
//   1. equivalence quantities (their sum non-zero): quantities "n x" + `ADes` (+ attribute);
//   2. "DESC"/"RECS": discount or surcharge with the legend of the invoice's "D" line;
//   3. "REC": "Plan de Pago con Tarjeta" (RECT) or "Recargo Automático" (code page 850);
//   4. "BON": "Bonif. " + the bonus legend of `BONICON`;
//   5. "HT": room charge;
//   6. "TEL"/"TE": hotel telephone (code page 850);
//   7. the description of the code in its table (supplies, fuels, groups, lines, articles).
#ifndef MORVENTO_BUSINESS_LINE_DESCRIPTION_H_
#define MORVENTO_BUSINESS_LINE_DESCRIPTION_H_

#include <array>
#include <optional>
#include <string>

#include "tables/run_context.h"

namespace morvento::business {

struct LineDescriptionArgs {
  std::string code;                           // article, group, fuel, supply or line code
  bool supply = false;                        // the code is a supply (`Insumos`)
  std::string line_alias;                     // the line table's alias ("RENGLOFA")
  double percentage = 0;                      // discount (>= 0) or surcharge (< 0) percentage
  std::string bonus_key;                      // `BONICON` key after the customer code
  std::array<double, 4> equivalent{};         // the four equivalence quantities
  bool promotion = false;                     // hotel edition only: no effect here
  std::string rate_code;                      // hotel rate (`HOtel\Tarifas`)
  std::string attribute;                      // `ATRIBUTO` code appended to rule 1
  bool prefix_with_invoice = false;           // 4-character line codes are sought as invoice + code
  std::string invoice = std::string(7, ' ');  // the invoice code
  bool short_description = false;             // prefer `AShortDes`
  double instalment = 0;                      // instalment amount ("Plan Cuotas")
  bool medicine = false;                      // prefer the medicine's `MDes`
  int length = 50;                            // rule 1's width (0 counts as 50)
  int decimals = 3;                           // decimals of the equivalence quantities
  // Values of the caller that some rules read.
  std::string customer;                // COD: customer code for `BONICON`
  std::string bonus_for;               // FOR: "S" seeks the "T" legend, else "F"
  std::string fuel_kind;               // TIPO: "A" appends `fuel_extra` to fuels
  std::string fuel_extra;              // CADI
  std::optional<bool> show_rate_name;  // FLAGVERTARI (absent: false)
};

std::string NomArt(tables::RunContext& run, const LineDescriptionArgs& args);  // NOMART

}  // namespace morvento::business

#endif  // MORVENTO_BUSINESS_LINE_DESCRIPTION_H_
