// The collections report (`cobranzasEfectuadas`): the receipts issued in a date range that
// the requesting branch and point of sale may see, in date order, one JSON object per line
// (CR LF after each, no enclosing array):
//
//   {"Fecha": "2026-03-02T08:30:00Z", "RasoCli": "<customer name, 50 characters>",
//    "CodCli": "0000012", "Documento": "RE-000100001234", "Importe": 1500.00,
//    "CodRec": "<Base64 of the receipt's unique code>"}
//
// Receipts numbered in the series "CI" (characters 5 and 6 of the number) are internal and
// never listed.
#ifndef MORVENTO_REPORTS_COLLECTIONS_REPORT_H_
#define MORVENTO_REPORTS_COLLECTIONS_REPORT_H_

#include <string>
#include <vector>

#include "reports/report_scope.h"
#include "tables/run_context.h"
#include "xbase/dbf/dbf_table.h"

namespace morvento::reports {

struct CollectionsRequest {
  std::string desde;  // first day, "yyyy-mm-dd..."
  std::string hasta;  // last day
  ReportScope scope;
};

inline constexpr const char* kLogCollectionsBranch = " . Cobranzas Efectuadas";
inline constexpr const char* kLogCollectionsEnter = "Entro Cobranzas -.";
inline constexpr const char* kLogCollectionsOpened = "Entro Cobranzas --.";
inline constexpr const char* kLogCollectionsOpen = "Error al querer abrir Tablas.";
inline constexpr const char* kLogCollectionsRow = "Error al Generar JSon por Fila.";

// The receipts work table "Tempo".
std::vector<xbase::FieldDefinition> CollectionsStructure();

// COBRANZASEFECTUADAS: answers into `answer` (`CTEXTO`). A failure once the tables are open
// is logged and leaves `answer` as it was on entry: never a partial list.
void CobranzasEfectuadas(tables::RunContext& run, const CollectionsRequest& request,
                         std::string& answer);

}  // namespace morvento::reports

#endif  // MORVENTO_REPORTS_COLLECTIONS_REPORT_H_
