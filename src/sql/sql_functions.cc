/*
 * Builds and runs the SQL text behind the record helpers. GenQuery and GenSelect compose SELECTs.
 * NewRecord and UpdateRecord write a record through a Dataset's write protocol when the table is
 * not in the catalogue's SQL list, and through INSERT or UPDATE on the shared connection when it
 * is. After an SQL write the SqlQuery passed in is refreshed and moved back to the written row.
 * GetKeyId and MedaValorSql read values back: TransValue and QuotedLookupLiteral turn values into
 * SQL text, and ConvertCell turns cells back into values.
 */
#include "sql/sql_functions.h"

#include <cstdint>
#include <cstdlib>

#include "sql/sql_literal.h"
#include "xbase/core/text.h"

namespace morvento::sql {
namespace {

// The name is upper-cased before the compare, so it matches only an entry stored in upper case.
bool IsSqlTable(std::string_view table) {
  const std::string upper = xbase::Upper(table);
  for (std::string_view name : Catalogue::sql_tables()) {
    if (name == upper) return true;
  }
  return false;
}

// Empty parts give ""; the separator goes only between parts.
std::string Joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += separator;
    text += parts[i];
  }
  return text;
}

xbase::Value ValueOf(const ResultSet& result, const Row& row, std::size_t column) {
  return ConvertCell(result.columns[column], row[column]);
}

}  // namespace

// A table outside the SQL list gives nullptr and no statement. Each column is cut at the lookup
// mark, and KeyId always comes first. Example: columns {"Name","Code¦..."} on table T give "Select
// KeyId,Name, Code from T".
std::unique_ptr<SqlQuery> GenQuery(SqlDataSource& data_source, const Catalogue& catalogue,
                                   const std::vector<std::string>& columns,
                                   const std::string& table, const std::string& order,
                                   const std::string& join) {
  if (!IsSqlTable(table)) return nullptr;
  std::vector<std::string> plain;
  for (const std::string& column : columns)
    plain.push_back(column.substr(0, column.find(kLookupMark)));
  std::string text = "Select KeyId," + Joined(plain, ", ") + " from " + table;
  if (!join.empty()) text += " left join " + join;
  if (!order.empty()) text += " order by " + order;
  auto query = std::make_unique<SqlQuery>(data_source, catalogue, table, table);
  query->OpenStatement(text);
  return query;
}

// '@' is removed from each column. For a lookup column, the text after the mark is selected. A
// plain column that holds '(' is skipped. The final ", " is cut, so no columns give "Select
// T.KeyId from T ".
std::string GenSelect(const SqlQuery& query, const std::vector<std::string>& columns) {
  const std::string& table = query.table_name();
  std::string text = "Select " + table + ".KeyId, ";
  for (const std::string& lookup_text : columns) {
    std::string column = xbase::ReplaceAll(lookup_text, "@", "");
    if (std::size_t mark = column.find(kLookupMark); mark != std::string::npos) {
      column = column.substr(mark + 1);
    } else if (column.find('(') != std::string::npos) {
      continue;
    }
    text += column + ", ";
  }
  if (text.ends_with(", ")) text.resize(text.size() - 2);
  text += " from " + table + " ";
  if (!query.tags().empty()) text += " order by " + query.tags();
  return text;
}

bool NewRecord(SqlDataSource& data_source, const Catalogue& /*catalogue*/, const std::string& table,
               const ColumnValues& values, Dataset* dataset) {
  // Non-SQL tables follow the dataset write protocol: AppendBlank, Replace per column, then
  // UnLock. There is no dataset to write to here, so false.
  if (!IsSqlTable(table)) {
    if (dataset == nullptr) return false;
    dataset->AppendBlank();
    for (const auto& [column, value] : values) dataset->Replace(column, value);
    return dataset->UnLock();
  }
  std::vector<std::string> names, literals;
  for (const auto& [column, value] : values) {
    names.push_back(column);
    literals.push_back(TransValue(value));
  }
  // Execute returns false only while abort_on_errors is off; otherwise it raises.
  if (!data_source.Execute("Insert into " + table + " (" + Joined(names, ",") + ")" + " values (" +
                           Joined(literals, ",") + ")")) {
    return false;
  }
  // Only an SqlQuery is repositioned. After the refresh, the new KeyId is located. If that fails,
  // the query goes back to the record number it reported after the refresh.
  if (auto* query = dynamic_cast<SqlQuery*>(dataset)) {
    query->Refresh();
    std::optional<Cell> key = data_source.QueryValue("Select Last_Insert_Id()");
    std::optional<std::int64_t> remembered = query->RecNo();
    if (key && *key && !query->Locate("KeyID=" + **key) && remembered) query->GoTo(*remembered);
  }
  return true;
}

bool UpdateRecord(SqlDataSource& data_source, const Catalogue& /*catalogue*/,
                  const std::string& table, const ColumnValues& values, Dataset* dataset) {
  if (!IsSqlTable(table)) {
    if (dataset == nullptr || !dataset->BlockREc()) return false;
    for (const auto& [column, value] : values) dataset->Replace(column, value);
    return dataset->UnLock();
  }
  auto* query = dynamic_cast<SqlQuery*>(dataset);
  // The query's RecNo serves as the row's KeyID, both in the WHERE and in GoTo afterwards. Without
  // an SqlQuery or a current row, nothing is sent.
  std::optional<std::int64_t> key = query != nullptr ? query->RecNo() : std::nullopt;
  if (!key) return false;
  std::vector<std::string> pairs;
  for (const auto& [column, value] : values) pairs.push_back(column + "=" + TransValue(value));
  if (!data_source.Execute("Update " + table + " set " + Joined(pairs, ",") +
                           " where KeyID=" + std::to_string(*key))) {
    return false;
  }
  query->Refresh();
  query->GoTo(*key);
  return true;
}

std::int64_t GetKeyId(SqlDataSource& data_source, const std::string& table,
                      const std::string& condition) {
  std::optional<Cell> key =
      data_source.QueryValue("Select KeyId from " + table + " where " + condition);
  // No row or a NULL cell gives 0; text that is not a number also reads as 0 through strtoll.
  return key && *key ? std::strtoll((*key)->c_str(), nullptr, 10) : 0;
}

xbase::Value MedaValorSql(SqlDataSource& data_source, const std::string& table,
                          const std::vector<std::string>& key_columns,
                          const ResultColumns& result_columns, const KeyValues& key_values,
                          const xbase::Value& fallback) {
  // A list of result columns returns every row as an array of values. A single column text returns
  // one value, or fallback when there is no row.
  const bool as_rows = std::holds_alternative<std::vector<std::string>>(result_columns);
  std::string columns = as_rows ? Joined(std::get<std::vector<std::string>>(result_columns), ",")
                                : std::get<std::string>(result_columns);
  std::string text = "Select " + columns + " from " + table;
  if (const auto* list = std::get_if<xbase::ValueArray>(&key_values)) {
    std::vector<std::string> conditions;
    // Key values pair with key columns by position, up to the shorter list. When key_values holds
    // neither form, no WHERE is added.
    for (std::size_t i = 0; i < list->size() && i < key_columns.size(); ++i) {
      conditions.push_back(key_columns[i] + "=" + QuotedLookupLiteral((*list)[i]));
    }
    text += " where " + Joined(conditions, " And ");
  } else if (const auto* one = std::get_if<xbase::Value>(&key_values)) {
    text += " where " + (key_columns.empty() ? std::string() : key_columns.front()) + "=" +
            QuotedLookupLiteral(*one);
  }
  // Query raises SqlError on failure, so no fallback covers a failed statement.
  ResultSet result = data_source.Query(text);
  if (as_rows) {
    xbase::ValueArray rows;
    for (const Row& row : result.rows) {
      xbase::ValueArray values;
      for (std::size_t c = 0; c < row.size(); ++c) values.push_back(ValueOf(result, row, c));
      rows.push_back(xbase::Value::NewArray(std::move(values)));
    }
    return xbase::Value::NewArray(std::move(rows));
  }
  if (result.rows.empty() || result.rows.front().empty()) return fallback;
  return ValueOf(result, result.rows.front(), 0);
}

bool BeginTrans(SqlDataSource& data_source) { return data_source.BeginTrans(); }
// Ending a transaction commits it through the connection.
bool EndTrans(SqlDataSource& data_source) { return data_source.CommitTrans(); }

}  // namespace morvento::sql
