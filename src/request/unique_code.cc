/*
 * Hands out installation-wide unique codes from the PUNICODI counter of the first
 * Principa\Parametr record. GetUniCodi locks that record, advances the counter once per requested
 * code, writes back the last one and then unlocks through Release.
 */
#include "request/unique_code.h"

#include "business/code_counter.h"
#include "business/helper_table.h"
#include "tables/my_dbf_dataset.h"
#include "tables/table_opener.h"

namespace morvento::request {

namespace {

// The caller's dataset of the table, when it has one, unlocks so that a mirrored parameter
// table gets the new counter too.
void Release(tables::RunContext& run, xbase::WorkArea& area) {
  auto* dataset = dynamic_cast<tables::MyDbfDataSet*>(run.TableVariable(area.alias()).get());
  if (dataset != nullptr && dataset->IsOpen() && dataset->alias() == area.alias()) {
    dataset->UnLock();
  } else {
    area.Unlock();
  }
}

}  // namespace

std::optional<std::vector<std::string>> GetUniCodi(tables::RunContext& run, std::size_t count) {
  business::HelperTable parametr(run, "Principa\\Parametr");
  xbase::WorkArea* area = parametr.area();
  if (area == nullptr) {
    run.Log("No se pudo abrir Principa\\Parametr para tomar un codigo unico");
    return std::nullopt;
  }
  business::KeepPosition keep(*area);
  area->GoTop();
  if (area->Eof() || !tables::BlockRecord(run, *area, area->RecNo())) {
    run.Log("No se pudo bloquear el registro de " + area->alias());
    return std::nullopt;
  }
  std::vector<std::string> codes;
  try {
    std::string code = area->FieldGet("PUNICODI").text();
    // Each code is Incremi of the one before, starting from the stored counter; with count 3 only
    // the third is written back, so the next call continues after it.
    for (std::size_t i = 0; i < count; ++i) {
      code = business::Incremi(code);
      codes.push_back(code);
    }
    area->FieldPut("PUNICODI", xbase::Value(code));
  } catch (...) {
    area->Unlock();
    throw;
  }
  Release(run, *area);
  return codes;
}

}  // namespace morvento::request
