/*
 * Builds the run's SQL context, connects it, stores it in the run, then runs ENTRADA.
 */
#include "tables/sql_startup.h"

#include "sql/connection_setup.h"
#include "tables/entrada.h"

namespace morvento::tables {

void StartSql(RunContext& run, const std::string& program_folder) {
  auto context = std::make_unique<sql::SqlContext>(
      sql::MakeSqlContext(run.fs(), program_folder, run.working_folder()));
  // The observer is set before connecting, so it also sees the first statements.
  context->statement_observer = run.sql_statement_observer;
  sql::ConnectSql(*context);
  run.set_sql(std::move(context));
  Entrada(run);
}

}  // namespace morvento::tables
