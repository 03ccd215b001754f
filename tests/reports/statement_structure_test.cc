// The statement's work table takes the widths of the document fields it copies from the
// installation's own `Ventas\Facturas`, whatever they are there.
#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "reports/account_statement.h"
#include "reports/report_tables.h"
#include "xbase/dbf/dbf_table.h"

namespace morvento::reports {
namespace {

// A fixed clock gives the created table a fixed header date.
const platform::FixedClock kClock(platform::CivilTime{2026, 3, 31, 18, 0, 0});

// Creates FACTURAS.DBF with exactly the given fields and opens it shared; the file system is
// static so that it lives as long as any table returned over it.
std::unique_ptr<xbase::DbfTable> Facturas(const testing::TempDir& dir,
                                          const std::vector<xbase::FieldDefinition>& fields) {
  static platform::PosixFileSystem fs;
  const std::string path = dir.File("FACTURAS.DBF");
  xbase::DbfTable::Create({fs, kClock}, path, fields);
  return xbase::DbfTable::Open({fs, kClock}, path, xbase::ShareMode::kShared, true);
}

TEST(StatementStructureTest, DocumentFieldsKeepTheWidthsOfTheDocumentTable) {
  testing::TempDir dir;
  auto facturas = Facturas(dir, {{"FCOD", 'C', 10},
                                 {"FNUM", 'C', 14},
                                 {"FFECHA", 'D', 8},
                                 {"FCOMPRO", 'C', 3},
                                 {"FTIPO", 'C', 1},
                                 {"FPAGO", 'C', 2},
                                 {"FVEN", 'C', 6},
                                 {"FTOTAL", 'N', 12, 2}});
  // Character and date fields take the source's widths (FCOD 10 gives ECOD 10, FNUM 14 gives ENUM
  // 14), while every amount column is 18 wide with 2 decimals whatever FTOTAL's 12,2 is, and the
  // order is not that of the source table.
  const std::vector<xbase::FieldDefinition> fields = StatementStructure(*facturas);
  const std::vector<std::tuple<std::string, char, int, int>> expected = {
      {"EFECHA", 'D', 8, 0},   {"ECOMP", 'C', 3, 0}, {"ETIPO", 'C', 1, 0},  {"ENUM", 'C', 14, 0},
      {"EPAG", 'C', 2, 0},     {"EVEN", 'C', 6, 0},  {"EDEBE", 'N', 18, 2}, {"EHABER", 'N', 18, 2},
      {"ESALCOM", 'N', 18, 2}, {"ECOD", 'C', 10, 0}, {"ESALDO", 'N', 18, 2}};
  ASSERT_EQ(fields.size(), expected.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    SCOPED_TRACE(fields[i].name);
    EXPECT_EQ(std::make_tuple(fields[i].name, fields[i].type, fields[i].length, fields[i].decimals),
              expected[i]);
  }
}

TEST(StatementStructureTest, ADocumentTableWithoutAFieldItCopiesIsAnError) {
  testing::TempDir dir;
  // Only FCOD and FNUM exist, so fields the structure copies, such as FFECHA, are missing.
  auto facturas = Facturas(dir, {{"FCOD", 'C', 8}, {"FNUM", 'C', 12}});
  EXPECT_THROW(StatementStructure(*facturas), ReportTableError);
}

}  // namespace
}  // namespace morvento::reports
