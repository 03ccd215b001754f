// The datasets of a run by the names they were opened under (the table part or the alias the
// caller gave), and the helpers that treat both dataset kinds alike: SELECTSQL, DSSELECT,
// DSORDSETFOCUS, and the lookup columns of TRANSLATEDBF / DATASETDBFFUNCION.
//
// Names compare without regard to case. The registry does not own the datasets; whoever opened
// one closes it and takes it out.
#ifndef MORVENTO_SQL_NAMED_DATASETS_H_
#define MORVENTO_SQL_NAMED_DATASETS_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "sql/condition_text.h"
#include "sql/data_source.h"
#include "sql/dataset.h"

namespace morvento::sql {

inline constexpr std::string_view kSqlQueryClass = "TSQLQUERY";
inline constexpr std::string_view kSqlTableClass = "TSQLTABLE";
inline constexpr std::string_view kDbfDatasetClass = "MYDBFDATASET";

class NamedDatasets {
 public:
  void Put(std::string_view name, Dataset* dataset);
  void Remove(std::string_view name);
  Dataset* Find(std::string_view name) const;

 private:
  std::map<std::string, Dataset*> datasets_;
};

// `SELECTSQL`: 1 when the name holds an open SQL dataset, else 0. A name that holds another
// kind of dataset is a conflict: `report` receives the text the alert routine would show.
int SelectSql(const NamedDatasets& datasets, std::string_view name,
              const std::function<void(const std::string&)>& report = nullptr);

// `DSSELECT`: makes a DBF dataset's work area current; nothing for an SQL dataset.
void DsSelect(Dataset& dataset);
// `DSORDSETFOCUS`: for a DBF dataset sets the tag when given and returns the current one; for
// an SQL dataset does nothing and returns nothing.
std::optional<std::string> DsOrdSetFocus(Dataset& dataset,
                                         std::optional<std::string_view> tag = std::nullopt);

// What the lookup columns need of the run: its datasets, the connection, and the evaluator.
struct LookupContext {
  NamedDatasets* datasets = nullptr;
  SqlDataSource* data_source = nullptr;
  EvaluateExpression evaluate;
};

// `TRANSLATEDBF`: for a lookup_text NAME "¦" "Folder_Table ON x=KEY)", adds to `dataset`
// a calculated column NAME (upper case, trimmed) that looks its value up in Table by KEY, and
// returns that name. Without the mark the lookup_text is returned unchanged.
std::string TranslateDbf(Dataset& dataset, std::string_view dataset_name,
                         std::string_view lookup_text, const LookupContext& context);

// `DATASETDBFFUNCION`: the value of column `result` in dataset `table` for the key expression
// `key` (X:F is field F of dataset X); "" when not found.
xbase::Value DatasetDbfFuncion(std::string_view table, std::string_view result,
                               std::string_view key, std::string_view browse_table,
                               const LookupContext& context);

}  // namespace morvento::sql

#endif  // MORVENTO_SQL_NAMED_DATASETS_H_
