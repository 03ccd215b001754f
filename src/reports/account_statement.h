// The customer account statement (`extractoCliente`): every on-account document of a
// customer in a date range, newest first, each with its amount and the running balance
// after it, as one JSON object per line (CR LF after each, no enclosing array):
//
//   {"Fecha": "2026-03-02T08:30:00Z", "Documento": "FA A 2-1234", "Importe": 1500.00,
//    "Saldo": 2300.50, "CodFac": "<Base64 of the document's unique code>"}
//
// The balance starts from the opening balance, the sum of every older document of the
// customer, so the statement reads the customer's whole history through the index on
// customer and date, and never the rest of the table. Amounts are in the customer's
// currency: documents in the other currency are converted with the currency's rate.
#ifndef MORVENTO_REPORTS_ACCOUNT_STATEMENT_H_
#define MORVENTO_REPORTS_ACCOUNT_STATEMENT_H_

#include <string>
#include <vector>

#include "reports/report_scope.h"
#include "tables/run_context.h"
#include "xbase/dbf/dbf_table.h"

namespace morvento::reports {

struct StatementRequest {
  std::string codigo;  // the customer code
  std::string desde;   // first day, "yyyy-mm-dd..."
  std::string hasta;   // last day
  ReportScope scope;
};

// The log lines of the statement's guarded steps.
inline constexpr const char* kLogStatementBranch = " . Extracto Cliente ";
inline constexpr const char* kLogStatementOpen = "Error al querer abrir Tablas.";
inline constexpr const char* kLogStatementFill = "Error al calcular CreaExtra2.";
inline constexpr const char* kLogStatementRow = "Error al Generar JSon por Fila.";

// The structure of the statement's work table "Extracto": the document fields keep the
// widths of the `Ventas\Facturas` fields they copy (taken from the open table `facturas`);
// the amounts are N(18,2), wider than a document's own total because converted amounts and
// running balances outgrow it.
std::vector<xbase::FieldDefinition> StatementStructure(const xbase::DbfTable& facturas);

// EXTRACTOCLIENTE: answers into `answer` (`CTEXTO`). A failure once the tables are open is
// logged and leaves `answer` as it was on entry: never a partial statement.
void ExtractoCliente(tables::RunContext& run, const StatementRequest& request, std::string& answer);

}  // namespace morvento::reports

#endif  // MORVENTO_REPORTS_ACCOUNT_STATEMENT_H_
