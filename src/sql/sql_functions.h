// Free functions that build and run SQL text over the shared connection: GENQUERY, GENSELECT,
// NEWRECORD, UPDATERECORD, GETKEYID, MEDAVALORSQL, BEGINTRANS, ENDTRANS.
#ifndef MORVENTO_SQL_SQL_FUNCTIONS_H_
#define MORVENTO_SQL_SQL_FUNCTIONS_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "sql/catalogue.h"
#include "sql/data_source.h"
#include "sql/dataset.h"
#include "sql/sql_query.h"
#include "xbase/core/value.h"

namespace morvento::sql {

// (column name, value) pairs of one row.
using ColumnValues = std::vector<std::pair<std::string, xbase::Value>>;

// The mark between a column and its lookup lookup_text ("¦" in Windows-1252).
inline constexpr char kLookupMark = '\xA6';

// `GENQUERY`: an opened dataset over "Select KeyId," + the columns (each cut before the lookup
// mark) + " from " + table [+ " left join " + join] [+ " order by " + order]; nullptr when the
// table does not live in MySQL.
std::unique_ptr<SqlQuery> GenQuery(SqlDataSource& data_source, const Catalogue& catalogue,
                                   const std::vector<std::string>& columns,
                                   const std::string& table, const std::string& order = "",
                                   const std::string& join = "");

// `GENSELECT`: SELECT text for a dataset and its column lookup_texts.
std::string GenSelect(const SqlQuery& query, const std::vector<std::string>& columns);

// `NEWRECORD`: inserts one row. For a MySQL table one INSERT, then (with a dataset) the dataset
// is fetched again and placed on the new row; otherwise through the dataset's write protocol.
bool NewRecord(SqlDataSource& data_source, const Catalogue& catalogue, const std::string& table,
               const ColumnValues& values, Dataset* dataset);
// `UPDATERECORD`: changes the dataset's current row.
bool UpdateRecord(SqlDataSource& data_source, const Catalogue& catalogue, const std::string& table,
                  const ColumnValues& values, Dataset* dataset);

// `GETKEYID`: KeyId of the first row meeting the condition, 0 when none.
std::int64_t GetKeyId(SqlDataSource& data_source, const std::string& table,
                      const std::string& condition);

// `MEDAVALORSQL`. Result columns as a list give the list of rows (each an array); as one text
// the first column of the first row. No row gives `fallback`.
using ResultColumns = std::variant<std::string, std::vector<std::string>>;
using KeyValues = std::variant<std::monostate, xbase::Value, xbase::ValueArray>;
xbase::Value MedaValorSql(SqlDataSource& data_source, const std::string& table,
                          const std::vector<std::string>& key_columns,
                          const ResultColumns& result_columns, const KeyValues& key_values,
                          const xbase::Value& fallback);

bool BeginTrans(SqlDataSource& data_source);
bool EndTrans(SqlDataSource& data_source);

}  // namespace morvento::sql

#endif  // MORVENTO_SQL_SQL_FUNCTIONS_H_
