/*
 * Prepares a throwaway installation for the business tests. The constructor creates the "datos"
 * folder, points the run's user path at it and applies the process settings. Write rebuilds a
 * single table from a TestTable description, and WriteBranches uses it to write the branch table.
 */
#include "business_tables.h"

#include <filesystem>

#include "tables/clave_cfg.h"
#include "xbase/area/work_areas.h"

namespace morvento::business {

BusinessTest::BusinessTest() {
  std::filesystem::create_directories(dir_.File("datos"));
  run_.userpath = tables::UserPathFrom(dir_.File("datos"));
  run_.ApplyProcessSettings();
}

// The table and its .cdx are removed first, so no earlier rows or tags survive. Rows are appended
// blank, and a NIL or missing value leaves its field blank. The tags are built after all rows are
// in, and CloseAll releases the exclusive WRITER area so the code under test can open the table.
void BusinessTest::Write(const TestTable& table) {
  const std::string path = dir_.File("datos/" + table.file);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::filesystem::remove(path);
  std::filesystem::path index(path);
  index.replace_extension(".cdx");
  std::filesystem::remove(index);
  xbase::TableContext context{fs_, clock_};
  xbase::DbfTable::Create(context, path, table.fields);
  xbase::WorkAreas areas(context);
  xbase::WorkArea* area = areas.Use(path, "WRITER", xbase::ShareMode::kExclusive);
  ASSERT_NE(area, nullptr);
  for (const std::vector<xbase::Value>& row : table.rows) {
    ASSERT_TRUE(area->AppendBlank());
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (!row[i].is_nil()) area->FieldPut(i, row[i]);
    }
  }
  for (const auto& [tag, key] : table.tags) area->IndexOn({tag, key, "", false, false});
  areas.CloseAll();
}

// The rows are deliberately out of code order, so the SucuCod tag order differs from the record
// order.
void BusinessTest::WriteBranches() {
  Write({"Principa/Sucursal.dbf",
         {{"SCOD", 'C', 2}, {"SDES", 'C', 30}, {"SEMP", 'C', 8}, {"SIVA", 'C', 1}},
         {{"SucuCod", "SCOD"}},
         {{"01", "Sucursal Norte", "EMP1", "I"},
          {"00", "Casa Central", "EMP1", " "},
          {"02", "Sucursal Sur", "EMP2", "M"},
          {"G1", "Grupo Uno", "EMP1", " "}}});
}

}  // namespace morvento::business
