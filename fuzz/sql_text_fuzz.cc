// Outside texts the SQL layer reads: settings files ("Borvel.Ini", odbc.ini), the cursor's
// search and filter conditions, statements with "?" marks, dBase conditions to convert.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ini_file.h"
#include "sql/condition_text.h"
#include "sql/row_condition.h"
#include "sql/sql_literal.h"

using morvento::sql::ColumnInfo;
using morvento::sql::ColumnKind;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  morvento::platform::IniFile settings = morvento::platform::IniFile::Parse(text);
  for (const std::string& section : settings.SectionNames()) settings.Section(section);
  settings.Set("SQL_user", "MVtoDJ", "h, , , kmx_sql_x, 1, 3316");
  // A rewritten file reads back with the entry it was given.
  morvento::platform::IniFile again = morvento::platform::IniFile::Parse(settings.Text());
  if (again.Get("SQL_user", "MVtoDJ") != std::optional<std::string>("h, , , kmx_sql_x, 1, 3316")) {
    __builtin_trap();
  }

  morvento::sql::ResultSet rows;
  rows.columns = {ColumnInfo{"ACOD", ColumnKind::kVarChar, 6, 0},
                  ColumnInfo{"KeyId", ColumnKind::kInteger, 10, 0}};
  rows.rows = {{std::string("A10"), std::string("1")}, {std::nullopt, std::nullopt}};
  if (auto condition = morvento::sql::RowCondition::Parse(text, rows)) {
    for (const auto& row : rows.rows) condition->Matches(row);
  }

  morvento::sql::BindParameters(
      text, {morvento::xbase::Value(std::string(text)), morvento::xbase::Value(3)});
  morvento::sql::ConvierteExpresion(text);
  return 0;
}
