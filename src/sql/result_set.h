// The rows of one SELECT, fetched whole into memory (the client-side cursor of the datasets).
// Values are the bytes the server sent (latin1, so Windows-1252 bytes come back unchanged);
// NULL is nullopt.
#ifndef MORVENTO_SQL_RESULT_SET_H_
#define MORVENTO_SQL_RESULT_SET_H_

#include <optional>
#include <string>
#include <vector>

namespace morvento::sql {

// Column kinds by the ADO type codes the datasets switch on.
enum class ColumnKind : int {
  kTinyInt = 16,  // logical flags (BOOL = tinyint(1))
  kSmallInt = 2,
  kInteger = 3,
  kBigInt = 20,
  kDouble = 5,
  kNumeric = 131,  // DECIMAL / NUMERIC
  kDate = 133,
  kDateTime = 135,
  kChar = 129,
  kVarChar = 200,
  kWideVarChar = 202,
  kLongText = 201,  // TEXT columns
  kBinary = 205,
  kOther = 0,
};

struct ColumnInfo {
  std::string name;
  ColumnKind kind = ColumnKind::kOther;
  int width = 0;  // characters for text, digits for numbers
  int decimals = 0;
};

using Cell = std::optional<std::string>;
using Row = std::vector<Cell>;

struct ResultSet {
  std::vector<ColumnInfo> columns;
  std::vector<Row> rows;

  // Position of a column by name, ignoring case; -1 when absent.
  int ColumnIndex(std::string_view name) const;
};

}  // namespace morvento::sql

#endif  // MORVENTO_SQL_RESULT_SET_H_
