/*
 * Lists the receipts of a date range that the requesting branch may see. It opens
 * `Ventas\Facturas` in date order, `Ventas\Clientes` by code and a temporary table `Tempo`, copies
 * each listed receipt with its customer's name into `Tempo`, then renders `Tempo` row by row as
 * JSON lines. `ApplyReportScope` must run before the tables are read, because the receipt filter
 * reads `run.suc`. `CollectionsTables` holds references into the run's work areas, which stay
 * valid only until `tables::Cerrar`.
 */
#include "reports/collections_report.h"

#include <optional>

#include "business/public_values.h"
#include "json/json_text.h"
#include "reports/report_tables.h"
#include "sql/base64.h"
#include "tables/table_opener.h"
#include "tables/temp_tables.h"
#include "xbase/area/work_areas.h"
#include "xbase/core/text.h"
#include "xbase/core/value.h"

namespace morvento::reports {

namespace {

using tables::RunContext;
using xbase::Date;
using xbase::TextMatches;
using xbase::Value;
using xbase::WorkArea;

// The alias `OpenTmp` creates the work table under; the table is found again by this name.
constexpr std::string_view kWorkAlias = "Tempo";
// Width given to `JsonNumber` for "Importe", which is written with 2 decimals.
constexpr int kAnswerWidth = 20;
// Characters 5 and 6 of a receipt number in the internal series.
constexpr std::string_view kInternalSeries = "CI";

// Holds references to work areas owned by `run.areas()`, so it must not be used once
// `tables::Cerrar` has closed them.
struct CollectionsTables {
  WorkArea& facturas;
  WorkArea& clientes;
  WorkArea& tempo;
};

// Facturas is ordered by `FacFec` because `CollectReceipts` seeks a date in it, and Clientes by
// `CliCod` for the customer lookup. A missing table or order raises `ReportTableError`, and the
// opener's own errors pass through; the caller catches both as `std::exception`.
CollectionsTables OpenCollectionsTables(RunContext& run) {
  run.Log(kLogCollectionsEnter);
  WorkArea& facturas = OpenOrderedTable(run, "Ventas\\Facturas", "FacFec");
  WorkArea& clientes = OpenOrderedTable(run, "Ventas\\Clientes", "CliCod");
  run.Log(kLogCollectionsOpened);
  // Both the creation result and the open alias are checked, so an unopened table is never
  // dereferenced.
  if (!tables::OpenTmp(run, kWorkAlias, CollectionsStructure()) ||
      !run.areas().IsOpen(kWorkAlias)) {
    throw ReportTableError("work table Tempo not created");
  }
  return CollectionsTables{facturas, clientes, *run.areas().Find(kWorkAlias)};
}

// Excluded in turn are records with FSTATE "N", records whose FCOMPRO is not "RE", and
// internal-series numbers. Branch `run.suc` "00" sees every branch; any other branch sees only its
// own. Last, `CheckHidePv` decides on the branch and point of sale.
bool ReceiptListed(RunContext& run, WorkArea& f) {
  if (TextMatches(TextField(f, "FSTATE"), "N")) return false;
  if (!TextMatches(TextField(f, "FCOMPRO"), "RE")) return false;
  const std::string number = TextField(f, "FNUM");
  // For example, the number "0001CI001234" has "CI" at offset 4 and is skipped. A number shorter
  // than 6 characters is never treated as internal.
  if (number.size() >= 6 && number.substr(4, 2) == kInternalSeries) return false;
  // The branch is the first two characters of the unique code FCOD.
  const std::string branch = TextField(f, "FCOD").substr(0, 2);
  if (!TextMatches(run.suc, "00") && !TextMatches(branch, run.suc)) return false;
  // The point of sale is the first four characters of FNUM.
  return business::CheckHidePv(run, branch, number.substr(0, 4));
}

void AppendReceipt(CollectionsTables& t) {
  WorkArea& f = t.facturas;
  const std::string customer = TextField(f, "FCLI");
  // This is an exact (non-soft) seek, so a customer without a Clientes record gets an empty name,
  // not a neighbour's.
  const std::string name =
      t.clientes.Seek(Value(customer), false) ? TextField(t.clientes, "CRASO") : std::string();
  t.tempo.AppendBlank();
  t.tempo.FieldPut("TCLI", Value(customer));
  t.tempo.FieldPut("TRASO", Value(name));
  // TCOMP is 15 wide, so "RE-" plus FNUM fits up to 12 characters of number.
  t.tempo.FieldPut("TCOMP", Value("RE-" + TextField(f, "FNUM")));
  t.tempo.FieldPut("TFECHA", f.FieldGet("FFECHA"));
  t.tempo.FieldPut("TTOTAL", f.FieldGet("FTOTAL"));
  t.tempo.FieldPut("TCODREC", f.FieldGet("FCOD"));
}

// Step 2 and 3: the receipts of the range, in date order.
void CollectReceipts(RunContext& run, CollectionsTables& t, Date from, Date to) {
  WorkArea& f = t.facturas;
  // A soft seek on the Dtos key (yyyymmdd) lands on the first record on or after `from`, even when
  // no receipt falls on that day.
  f.Seek(Value(xbase::Dtos(from)), /*soft=*/true);
  // The walk stops at the first record dated after `to`. This holds only while Facturas is in
  // `FacFec` order.
  for (; !f.Eof() && f.FieldGet("FFECHA").date() <= to; f.Skip(1)) {
    if (ReceiptListed(run, f)) AppendReceipt(t);
  }
}

std::string IsoDate(const Value& value) {
  // The time is fixed; for example, the date 20260302 gives "2026-03-02T08:30:00Z".
  const std::string dtos = xbase::Dtos(value.is_date() ? value.date() : Date());
  return dtos.substr(0, 4) + "-" + dtos.substr(4, 2) + "-" + dtos.substr(6, 2) + "T08:30:00Z";
}

// Texts are escaped. TCOMP is right-trimmed, while TRASO and TCLI keep their field padding.
// TCODREC is trimmed and sent as Base64, so it needs no escaping.
std::string ReceiptLine(WorkArea& tempo) {
  return "{\"Fecha\": \"" + IsoDate(tempo.FieldGet("TFECHA")) + "\", \"RasoCli\": \"" +
         json::JsonFormat(TextField(tempo, "TRASO")) + "\", \"CodCli\": \"" +
         json::JsonFormat(TextField(tempo, "TCLI")) + "\", \"Documento\": \"" +
         json::JsonFormat(xbase::RTrim(TextField(tempo, "TCOMP"))) + "\", \"Importe\": " +
         json::JsonNumber(NumberField(tempo, "TTOTAL"), kAnswerWidth, 2) +
         ", \"CodRec\": \"" + sql::HbBase64(xbase::RTrim(TextField(tempo, "TCODREC"))) + "\"}\r\n";
}

std::string ReceiptLines(WorkArea& tempo) {
  std::string lines;
  // Rows come in the order `GoTop`/`Skip` give. They were appended in the date order of the
  // Facturas walk.
  for (tempo.GoTop(); !tempo.Eof(); tempo.Skip(1)) lines += ReceiptLine(tempo);
  return lines;
}

}  // namespace

std::vector<xbase::FieldDefinition> CollectionsStructure() {
  // TTOTAL is N(15,2); TCODREC, at 8 characters, holds the receipt's FCOD.
  return {{"TCLI", 'C', 7, 0},   {"TRASO", 'C', 50, 0},  {"TCOMP", 'C', 15, 0},
          {"TFECHA", 'D', 8, 0}, {"TTOTAL", 'N', 15, 2}, {"TCODREC", 'C', 8, 0}};
}

// `answer` is copied first. If opening fails, `answer` is left untouched. Once the tables are
// open, `answer` is cleared. If the walk or rendering fails, `entry_answer` is restored. `Cerrar`
// runs on every path that follows scoping.
void CobranzasEfectuadas(RunContext& run, const CollectionsRequest& request, std::string& answer) {
  const std::string entry_answer = answer;
  const Date from = json::JsonToDate(request.desde);
  const Date to = json::JsonToDate(request.hasta);
  ApplyReportScope(run, request.scope, kLogCollectionsBranch);
  std::optional<CollectionsTables> t;
  try {
    t.emplace(OpenCollectionsTables(run));
    // Cleared only after every table opened, so an open failure returns the caller's text
    // unchanged.
    answer.clear();
  } catch (const std::exception&) {
    run.Log(kLogCollectionsOpen);
    tables::Cerrar(run);
    return;
  }
  try {
    CollectReceipts(run, *t, from, to);
    // The lines are built in a local string and assigned in one step, so a failure never leaves a
    // partial list.
    answer = ReceiptLines(t->tempo);
  } catch (const std::exception&) {
    run.Log(kLogCollectionsRow);
    answer = entry_answer;
  }
  tables::Cerrar(run);
}

}  // namespace morvento::reports
