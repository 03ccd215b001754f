// A run over a small installation in a temporary folder: the business tables a test needs,
// written with the engine below "datos", with `USERPATH` pointing there and a fixed clock.
#ifndef MORVENTO_TESTS_BUSINESS_BUSINESS_TABLES_H_
#define MORVENTO_TESTS_BUSINESS_BUSINESS_TABLES_H_

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/temp_dir.h"
#include "platform/clock.h"
#include "platform/command.h"
#include "platform/file_system.h"
#include "tables/run_context.h"
#include "xbase/core/value.h"
#include "xbase/dbf/dbf_table.h"

namespace morvento::business {

struct TestTable {
  std::string file;  // below "datos", as "Principa/Sucursal.dbf"
  std::vector<xbase::FieldDefinition> fields;
  std::vector<std::pair<std::string, std::string>> tags;  // (name, key expression)
  std::vector<std::vector<xbase::Value>> rows;            // values in field order
};

class BusinessTest : public ::testing::Test {
 protected:
  BusinessTest();

  // Writes the table (replacing an earlier one of that name).
  void Write(const TestTable& table);
  // The installation's branches: 00 and 01 of company "EMP1", 02 of "EMP2", group "G1".
  void WriteBranches();

  testing::TempDir dir_;
  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2024, 5, 31, 10, 15, 30}};
  platform::ShellCommandRunner commands_;
  tables::RunContext run_{tables::RunServices{fs_, clock_, commands_}, dir_.path()};
};

}  // namespace morvento::business

#endif  // MORVENTO_TESTS_BUSINESS_BUSINESS_TABLES_H_
