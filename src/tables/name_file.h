// NAMEFILE: one entry that opens a business table by its logical name wherever it lives. The
// kind comes from the catalogue unless the caller forces one:
//
//   kind      handle                                         left behind
//   plain     the physical path; the table open in a new     the work area (current)
//             work area, first index order
//   DBF       an opened MyDbfDataSet over a new work area    variable named like the table,
//                                                            BASEACTIVA
//   SQL       a SQL query dataset, created but not queried   the same (no variable when
//                                                            private)
//
// Forced kinds compare as prefixes: "SQL", "TSQLQUERY" (the SQL kind), "TSQLTABLE" (the SQL
// kind opened at once on every column, always left in its variable), "DBF", "DOS" and "Nil"
// (the plain kind).
#ifndef MORVENTO_TABLES_NAME_FILE_H_
#define MORVENTO_TABLES_NAME_FILE_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sql/catalogue.h"
#include "sql/data_source.h"
#include "sql/dataset.h"
#include "tables/run_context.h"

namespace morvento::tables {

struct OpenOptions {
  std::string alias;              // empty: the variable name is the table's own name
  bool exclusive = false;         // open exclusively instead of shared
  std::string kind;               // forced storage kind; empty: resolved from the catalogue
  bool quiet = false;             // the plain kind asks no question when its open is refused
  bool private_variable = false;  // SQL kind: only the returned handle refers to the dataset
  sql::SqlDataSource* data_source = nullptr;  // SQL kind: default `SQLDATASOURCE`
};

struct TableHandle {
  sql::TableKind kind = sql::TableKind::kDos;
  std::string path;                       // the physical path (every kind)
  std::shared_ptr<sql::Dataset> dataset;  // DBF and SQL kinds
};

// Where a logical name lives, or what a forced kind makes of it.
sql::TableKind ResolveTableKind(RunContext& run, std::string_view logical_name,
                                std::string_view forced_kind = {});

// NAMEFILE. A DBF table whose file is missing raises the engine's error; the SQL kind without
// a connection raises a run-time error.
TableHandle NameFile(RunContext& run, std::string_view logical_name,
                     const OpenOptions& options = {});

// NAMEFILESQL: NAMEFILE for the tables some installations keep in MySQL; for a plain or DBF
// table it opens nothing and answers nothing.
std::optional<TableHandle> NameFileSql(RunContext& run, std::string_view logical_name,
                                       const OpenOptions& options = {});

}  // namespace morvento::tables

#endif  // MORVENTO_TABLES_NAME_FILE_H_
