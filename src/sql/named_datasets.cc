/*
 * Keeps a registry of datasets by name, ignoring case, and offers helpers that tell a DBF dataset
 * from an SQL one by the class name it reports, upper-cased. TranslateDbf parses a lookup text
 * into a calculated column. That column's closure later calls DatasetDbfFuncion, which either
 * seeks a DBF dataset under its current tag or, for an SqlQuery, sends a one-row SELECT over the
 * shared connection. Keys go through EvaluateKey: "X:F" reads field F of registered dataset X, and
 * any other text goes to the run's evaluator.
 */
#include "sql/named_datasets.h"

#include "sql/sql_functions.h"
#include "sql/sql_literal.h"
#include "sql/sql_query.h"
#include "xbase/core/text.h"

namespace morvento::sql {
namespace {

// The class name is upper-cased before the compare, so "MyDbfDataset" matches kDbfDatasetClass.
bool IsDbf(const Dataset& dataset) { return xbase::Upper(dataset.ClassName()) == kDbfDatasetClass; }

bool IsSqlClass(const Dataset& dataset) {
  std::string name = xbase::Upper(dataset.ClassName());
  return name == kSqlQueryClass || name == kSqlTableClass;
}

std::size_t FindIgnoringCase(std::string_view text, std::string_view word) {
  return xbase::Upper(text).find(xbase::Upper(word));
}

// With a colon, the part before it names a registered dataset and the part after it one of its
// fields, so "ORDERS:CUSTID" reads CUSTID from the current row of ORDERS. An unknown dataset, a
// missing evaluator or an empty evaluation all give a nil Value.
xbase::Value EvaluateKey(std::string_view key, const LookupContext& context) {
  if (std::size_t colon = key.find(':'); colon != std::string_view::npos) {
    Dataset* owner = context.datasets->Find(xbase::AllTrim(key.substr(0, colon)));
    if (owner == nullptr) return {};
    return owner->Field(xbase::AllTrim(key.substr(colon + 1)));
  }
  if (!context.evaluate) return {};
  return context.evaluate(key).value_or(xbase::Value());
}

// Character values pass through unchanged and nil becomes "". Every other type takes the text
// TransValue gives.
std::string KeyText(const xbase::Value& value) {
  switch (value.type()) {
    case xbase::Value::Type::kCharacter:
      return value.text();
    case xbase::Value::Type::kNil:
      return "";
    default:
      return TransValue(value);
  }
}

}  // namespace

// Every entry point trims and upper-cases the name, so " orders" and "ORDERS" are one key. Put
// replaces whatever was stored under that key.
void NamedDatasets::Put(std::string_view name, Dataset* dataset) {
  datasets_[xbase::Upper(xbase::AllTrim(name))] = dataset;
}

void NamedDatasets::Remove(std::string_view name) {
  datasets_.erase(xbase::Upper(xbase::AllTrim(name)));
}

Dataset* NamedDatasets::Find(std::string_view name) const {
  auto found = datasets_.find(xbase::Upper(xbase::AllTrim(name)));
  return found == datasets_.end() ? nullptr : found->second;
}

// An unregistered name gives 0 with no report. An SQL dataset gives 1 only while it is open.
int SelectSql(const NamedDatasets& datasets, std::string_view name,
              const std::function<void(const std::string&)>& report) {
  Dataset* dataset = datasets.Find(name);
  if (dataset == nullptr) return 0;
  if (IsSqlClass(*dataset)) return dataset->IsOpen() ? 1 : 0;
  if (report) {
    report("Existe un conflicto entre un Objeto del Sistema y un Objeto a utilizar\r\nTabla SQL: " +
           std::string(name) + "\r\nObjeto Conflictivo: " + dataset->ClassName());
  }
  return 0;
}

void DsSelect(Dataset& dataset) {
  if (IsDbf(dataset)) dataset.Select();
}

std::optional<std::string> DsOrdSetFocus(Dataset& dataset, std::optional<std::string_view> tag) {
  if (!IsDbf(dataset)) return std::nullopt;
  // The tag is set first and then read back with a second call, so the result is the tag the
  // dataset holds after the change.
  if (tag) dataset.OrdSetFocus(tag);
  return dataset.OrdSetFocus();
}

std::string TranslateDbf(Dataset& dataset, std::string_view dataset_name,
                         std::string_view lookup_text, const LookupContext& context) {
  // Trace for "NAME¦Folder_Table ON x=KEY)": name is "NAME", join is "Folder_Table ON x=KEY)", and
  // key is "KEY)". The closing ")" is then dropped, leaving "KEY". other is "Table", taken between
  // the underscore and " ON", and key becomes owner + ":KEY".
  std::size_t mark = lookup_text.find(kLookupMark);
  if (mark == std::string_view::npos) return std::string(lookup_text);
  std::string name = xbase::Upper(xbase::AllTrim(lookup_text.substr(0, mark)));
  std::string_view join = lookup_text.substr(mark + 1);
  std::size_t equals = join.find('=');
  std::string key = equals == std::string_view::npos ? "" : std::string(join.substr(equals + 1));
  if (!key.empty()) key.pop_back();  // the closing character of the join text
  std::size_t underscore = join.find('_');
  std::size_t on = FindIgnoringCase(join, " ON");
  // other stays empty when the underscore or " ON" is missing, or when " ON" comes before the
  // underscore.
  std::string other =
      (underscore == std::string_view::npos || on == std::string::npos || on < underscore)
          ? ""
          : std::string(join.substr(underscore + 1, on - underscore - 1));
  // The owner is the dataset's name for an SQL dataset and its alias for a DBF dataset; the
  // caller passes whichever it opened the dataset under.
  std::string owner(dataset_name);
  // A key with no dataset prefix is read as a field of this dataset, from its current row.
  if (key.find(':') == std::string::npos) key = owner + ":" + key;
  // The calculated column's name is upper-cased, but the result column keeps the case it was
  // written in.
  std::string column(xbase::AllTrim(lookup_text.substr(0, mark)));
  // The closure copies context, which holds pointers. The registry, the connection and the
  // evaluator must therefore outlive the calculated column.
  dataset.AddCalcField(name, [context, other, column, key, owner] {
    return DatasetDbfFuncion(other, column, key, owner, context);
  });
  return name;
}

xbase::Value DatasetDbfFuncion(std::string_view table, std::string_view result,
                               std::string_view key, std::string_view browse_table,
                               const LookupContext& context) {
  // An unregistered table gives "" rather than nil.
  Dataset* dataset = context.datasets->Find(table);
  if (dataset == nullptr) return "";
  auto* query = dynamic_cast<SqlQuery*>(dataset);
  if (query == nullptr) {
    // A DBF dataset (or a whole-table SQL dataset): seek under its current tag.
    Dataset* browse = context.datasets->Find(browse_table);
    // Without a current row in the browsed dataset there is no key to look up, so nothing is
    // sought.
    if (browse == nullptr || browse->Eof()) return "";
    if (!dataset->Seek(EvaluateKey(key, context))) return "";
    return dataset->Field(result);
  }
  // The key is data of another row: it is escaped like every quoted lookup literal, so that a
  // quote or backslash in it can neither break nor change the statement.
  std::string text = "Select " + std::string(result) + " from " + query->table() + " Where " +
                     query->tags() + "=" +
                     QuotedLookupLiteral(xbase::Value(KeyText(EvaluateKey(key, context))));
  // Query raises SqlError on any failure, whatever the policy. The catch makes a failed lookup
  // read as "" like a missing row.
  try {
    ResultSet rows = context.data_source->Query(text);
    if (rows.rows.empty() || rows.rows.front().empty()) return "";
    // The first column of the first row, converted by ConvertCell using that column's kind.
    return ConvertCell(rows.columns.front(), rows.rows.front().front());
  } catch (const SqlError&) {
    return "";
  }
}

}  // namespace morvento::sql
