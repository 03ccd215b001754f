/*
 * Opens a table by its logical name ("Ventas\Facturas") as a dBase dataset, a SQL query dataset or
 * a plain file. ChooseOpener picks the opener from a forced kind or, failing that, from the
 * catalogue's routing. NameFile then dispatches to OpenDbf, OpenSql or NameFilePlain and returns
 * the kind, the physical path and the dataset (null for a plain file). Both dataset openers store
 * the dataset in the run's table variable and make it `base_activa`. ResolveTableKind answers the
 * kind without opening anything, and NameFileSql opens only names that resolve to SQL.
 */
#include "tables/name_file.h"

#include "sql/sql_query.h"
#include "tables/my_dbf_dataset.h"
#include "tables/table_opener.h"
#include "xbase/core/runtime_error.h"
#include "xbase/core/text.h"

namespace morvento::tables {

namespace {

// The unique field of a mirrored table is kept to this many characters.
constexpr std::size_t kUniqueFieldLength = 100;

enum class Opener { kPlain, kDbf, kSqlQuery, kSqlTable };

// The routing lists are built in; a run without a connection routes with them alone.
const sql::Catalogue& CatalogueOf(RunContext& run) {
  static const sql::Catalogue kBuiltIn;
  return run.sql() != nullptr ? run.sql()->catalogue : kBuiltIn;
}

// Forced kinds are matched by upper-cased prefix, so "sql" or "SqlQuery" both give a query, and
// "TSQLTABLE" is tested before the generic "SQL" prefix. An empty forced kind matches no prefix
// and falls through to the catalogue's route.
Opener ChooseOpener(RunContext& run, std::string_view logical_name, std::string_view forced) {
  const std::string kind = xbase::Upper(forced);
  if (kind.starts_with("TSQLTABLE")) return Opener::kSqlTable;
  if (kind.starts_with("TSQLQUERY") || kind.starts_with("SQL")) return Opener::kSqlQuery;
  if (kind.starts_with("DBF")) return Opener::kDbf;
  if (kind.starts_with("DOS") || kind.starts_with("NIL")) return Opener::kPlain;
  switch (CatalogueOf(run).Route(logical_name)) {
    case sql::TableKind::kSql:
      return Opener::kSqlQuery;
    case sql::TableKind::kDbf:
      return Opener::kDbf;
    case sql::TableKind::kDos:
      return Opener::kPlain;
  }
  // Reached only for a route value outside the three enumerators.
  return Opener::kPlain;
}

// Splits at the last backslash: "Ventas\Facturas" gives {"Ventas", "Facturas"}, and a name without
// one gives an empty folder and the whole name as the table.
std::pair<std::string, std::string> SplitLogical(std::string_view logical_name) {
  const std::size_t slash = logical_name.rfind('\\');
  if (slash == std::string_view::npos) return {"", std::string(logical_name)};
  return {std::string(logical_name.substr(0, slash)), std::string(logical_name.substr(slash + 1))};
}

// A given alias is upper-cased for the variable name, while OpenDbf keeps the alias as written for
// the work area.
std::string VariableName(std::string_view logical_name, const OpenOptions& options) {
  return options.alias.empty() ? TableVariableName(logical_name) : xbase::Upper(options.alias);
}

TableHandle OpenDbf(RunContext& run, std::string_view logical_name, const OpenOptions& options) {
  const auto [folder, table] = SplitLogical(logical_name);
  const std::string variable = VariableName(logical_name, options);
  DbfDatasetSettings settings;
  settings.folder = run.userpath + "\\" + folder + "\\";
  settings.name = table;
  settings.alias = options.alias.empty() ? variable : options.alias;
  settings.shared = !options.exclusive;
  // The mirror table is named by the logical name with backslashes turned into underscores:
  // "Ventas\Facturas" becomes "Ventas_Facturas".
  settings.sql_name = xbase::ReplaceAll(logical_name, "\\", "_");
  // A table is mirrored only when the catalogue returns a key for it; that unique field is trimmed
  // and cut to 100 characters.
  if (std::optional<std::string> unique =
          CatalogueOf(run).MirrorKey(sql::Catalogue::DbfKey(logical_name))) {
    settings.mirrored = true;
    settings.unique_field = xbase::AllTrim(*unique).substr(0, kUniqueFieldLength);
  }
  // The variable is taken over by the new dataset: the one it held is closed, so that its
  // work area does not keep the alias the new one needs.
  if (auto previous = std::dynamic_pointer_cast<MyDbfDataSet>(run.TableVariable(variable))) {
    previous->Close();
  }
  auto dataset = std::make_shared<MyDbfDataSet>(run, std::move(settings));
  run.SetTableVariable(variable, dataset);
  dataset->Open();
  run.base_activa = dataset;
  return {sql::TableKind::kDbf, PhysicalPath(run, logical_name), dataset};
}

// The data source comes from the options first, then from the run's connection; with neither, a
// RuntimeError is raised before any dataset exists.
TableHandle OpenSql(RunContext& run, std::string_view logical_name, const OpenOptions& options,
                    bool table_kind) {
  sql::SqlDataSource* data_source = options.data_source;
  if (data_source == nullptr && run.sql() != nullptr) data_source = run.sql()->data_source.get();
  if (data_source == nullptr) {
    throw xbase::RuntimeError("No SQL connection", "BASE", std::string(logical_name));
  }
  const std::string sql_name = sql::Catalogue::SqlTableName(logical_name);
  const std::string dataset_name =
      options.alias.empty() ? TableVariableName(logical_name) : xbase::AllTrim(options.alias);
  auto dataset =
      std::make_shared<sql::SqlQuery>(*data_source, CatalogueOf(run), sql_name, dataset_name);
  // Selecting a SQL dataset makes the dataset of its table the active one.
  dataset->set_select_hook([&run](const std::string& name) {
    if (auto selected = run.TableVariable(name)) run.base_activa = selected;
  });
  // A table-kind open always stores the variable and reads every column at once, while a
  // query-kind open stores it unless the options ask for a private variable.
  if (table_kind || !options.private_variable) run.SetTableVariable(dataset_name, dataset);
  if (table_kind) dataset->ReQuery("*");
  run.base_activa = dataset;
  return {sql::TableKind::kSql, PhysicalPath(run, logical_name), dataset};
}

}  // namespace

sql::TableKind ResolveTableKind(RunContext& run, std::string_view logical_name,
                                std::string_view forced_kind) {
  switch (ChooseOpener(run, logical_name, forced_kind)) {
    case Opener::kPlain:
      return sql::TableKind::kDos;
    case Opener::kDbf:
      return sql::TableKind::kDbf;
    case Opener::kSqlQuery:
    case Opener::kSqlTable:
      return sql::TableKind::kSql;
  }
  return sql::TableKind::kDos;
}

TableHandle NameFile(RunContext& run, std::string_view logical_name, const OpenOptions& options) {
  switch (ChooseOpener(run, logical_name, options.kind)) {
    case Opener::kDbf:
      return OpenDbf(run, logical_name, options);
    case Opener::kSqlQuery:
      return OpenSql(run, logical_name, options, false);
    case Opener::kSqlTable:
      return OpenSql(run, logical_name, options, true);
    case Opener::kPlain:
      break;
  }
  const NameFileOptions plain{options.alias, options.exclusive, options.quiet};
  return {sql::TableKind::kDos, NameFilePlain(run, logical_name, plain), nullptr};
}

std::optional<TableHandle> NameFileSql(RunContext& run, std::string_view logical_name,
                                       const OpenOptions& options) {
  // Names that resolve to DBF or plain files open nothing here and give nullopt.
  if (ResolveTableKind(run, logical_name, options.kind) != sql::TableKind::kSql) {
    return std::nullopt;
  }
  return NameFile(run, logical_name, options);
}

}  // namespace morvento::tables
