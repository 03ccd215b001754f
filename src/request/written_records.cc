#include "request/written_records.h"

#include <string>

namespace morvento::request {

WrittenRecords::~WrittenRecords() {
  try {
    UndoAll();
  } catch (const std::exception& error) {
    run_.Log(std::string("No se pudo deshacer lo grabado: ") + error.what());
  }
}

bool WrittenRecords::Append(tables::MyDbfDataSet& table) {
  const bool locked = table.AppendBlank();
  if (locked) {
    records_.emplace_back(&table, table.RecNo());
  } else if (!table.Eof()) {
    // The blank record exists but is not ours to fill; it is left as the table holds it.
    run_.Log("Registro en blanco sin bloqueo en " + table.alias() + " " +
             std::to_string(table.RecNo()));
  }
  return locked;
}

void WrittenRecords::UndoAll() {
  while (!records_.empty()) {
    auto [table, record] = records_.back();
    records_.pop_back();
    table->GoTo(record);
    if (table->BlockREc()) {
      table->Delete();
      table->UnLock();
    } else {
      run_.Log("No se pudo anular el registro " + std::to_string(record) + " de " + table->alias());
    }
  }
}

}  // namespace morvento::request
