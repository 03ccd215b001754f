/*
 * Files one pending-order movement in FicPenPe under a code built from the branch and a counter
 * from ParamVen. MoviFicPenPe first checks that FicPenPe can be reached, then calls
 * AdvanceCounter. AdvanceCounter finds the branch's counter record, locks it, advances the counter
 * and stores it. The movement is then appended through the dataset when the helper table has one,
 * otherwise through the work area. The counter is advanced before the append, so a failed append
 * does not give the counter back.
 */
#include "business/pending_movement.h"

#include "business/code_counter.h"
#include "business/helper_table.h"
#include "business/public_values.h"
#include "tables/table_opener.h"
#include "xbase/core/date.h"
#include "xbase/core/text.h"

namespace morvento::business {

namespace {

constexpr std::string_view kCounterTable = "Ventas\\ParamVen";
constexpr std::string_view kMovementTable = "Ventas\\FicPenPe";
// The branch's counters live in its record for the central point of sale.
constexpr std::string_view kCounterPointOfSale = "0000";
constexpr std::string_view kCounterField = "PMOVPEN";

// A missing field or a non-text value reads as an empty string.
std::string TextField(xbase::WorkArea& area, std::string_view name) {
  const xbase::Value value = area.FieldGet(name);
  return value.is_character() ? value.text() : std::string();
}

// Stands on the branch's counter record, compared exactly: a short or empty branch must not
// advance another branch's counter.
bool FindCounterRecord(xbase::WorkArea& area, const std::string& branch) {
  // Checked first so that the Locate predicate never reads a field the table lacks.
  if (!area.FieldPos("PSUC") || !area.FieldPos("PPV") || !area.FieldPos(kCounterField)) {
    return false;
  }
  if (xbase::RTrim(branch).empty()) return false;
  return area.Locate([&] {
    // PSUC is trimmed on both sides, but PPV must be exactly "0000".
    return xbase::RTrim(TextField(area, "PSUC")) == xbase::RTrim(branch) &&
           TextField(area, "PPV") == kCounterPointOfSale;
  });
}

// The next movement counter of the branch, advanced and stored under the record's lock.
std::optional<std::string> AdvanceCounter(tables::RunContext& run, HelperTable& table) {
  xbase::WorkArea* area = table.area();
  if (area == nullptr || !FindCounterRecord(*area, run.suc)) {
    run.Log("No se encuentra el contador de movimientos de la sucursal " + run.suc +
            " en ParamVen");
    return std::nullopt;
  }
  // BlockRec is given only the run, so the counter table has to be the selected area before the
  // lock.
  run.areas().Select(area->number());
  if (!tables::BlockRec(run)) {
    run.Log("No se pudo bloquear el contador de movimientos de la sucursal " + run.suc);
    return std::nullopt;
  }
  // The lock re-read the record: the counter is the one no other run can take now.
  const std::string next = Incremi(TextField(*area, kCounterField));
  // A dataset-backed table must be written and unlocked through its dataset. Otherwise the work
  // area is written directly.
  if (std::shared_ptr<sql::Dataset> dataset = table.dataset()) {
    dataset->Replace(kCounterField, xbase::Value(next));
    dataset->UnLock();
  } else {
    area->FieldPut(kCounterField, xbase::Value(next));
    area->Unlock();
  }
  // Committed after the unlock so the new counter reaches the table before the movement is
  // written.
  area->Commit();
  return next;
}

}  // namespace

std::optional<std::string> MoviFicPenPe(tables::RunContext& run, const PendingMovement& movement) {
  HelperTable counters(run, kCounterTable);
  HelperTable movements(run, kMovementTable);
  std::shared_ptr<sql::Dataset> dataset = movements.dataset();
  // Checked before the counter is advanced, so an unreachable FicPenPe uses up no counter.
  if (movements.area() == nullptr && dataset == nullptr) {
    run.Log("No se puede acceder a FicPenPe");
    return std::nullopt;
  }
  const std::optional<std::string> counter = AdvanceCounter(run, counters);
  if (!counter) return std::nullopt;
  // The code is the run's branch followed by the new counter text.
  const std::string code = run.suc + *counter;
  const platform::CivilTime now = run.clock().Now();
  const PublicValues& values = Public(run);
  // One field list serves both write paths, so the dataset and the work area get the same values.
  const std::vector<std::pair<std::string_view, xbase::Value>> fields = {
      {"FPED", movement.order},
      {"FCODREN", movement.line},
      {"FPRO", movement.article},
      {"FCAN", movement.quantity},
      {"FIE", movement.in_out},
      {"FCOMPRO", movement.document_type},
      {"FFAC", movement.invoice},
      {"FCODRENFAC", movement.invoice_line},
      {"FDES", movement.description},
      {"FPARTE", values.parte},
      {"FCODMOV", code},
      {"FFECHA", xbase::DateOf(now)},
      {"FHORA", xbase::TimeText(now)},
      {"FIDOL", values.publicidonline},
      {"FUSER", run.user},
  };
  if (dataset != nullptr) {
    if (!dataset->AppendBlank()) {
      run.Log("No se pudo agregar el movimiento " + code + " a FicPenPe");
      return std::nullopt;
    }
    // This path writes every field in the list without checking that it exists.
    for (const auto& [name, value] : fields) dataset->Replace(name, value);
    dataset->UnLock();
  } else {
    xbase::WorkArea& area = *movements.area();
    if (!area.AppendBlank()) {
      run.Log("No se pudo agregar el movimiento " + code + " a FicPenPe");
      return std::nullopt;
    }
    for (const auto& [name, value] : fields) {
      // Fields the work area lacks are skipped, so a narrower table still gets the fields it has.
      if (area.FieldPos(name)) area.FieldPut(name, value);
    }
    area.Unlock();
  }
  return code;
}

}  // namespace morvento::business
