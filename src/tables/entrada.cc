/*
 * Sets PBFECHAMONOA at start-up. It holds the default date first, and takes the PMonoFacA value of
 * the sales parameters only when a row is fetched whose value is a non-empty date.
 */
#include "tables/entrada.h"

#include <optional>

#include "sql/scoped_error_policy.h"
#include "sql/sql_error.h"
#include "tables/name_file.h"

namespace morvento::tables {

xbase::Date DefaultMonoFacA() { return xbase::Date::FromCivil(2021, 7, 1); }

void Entrada(RunContext& run) {
  xbase::Date date = DefaultMonoFacA();
  run.SetValue(kMonoFacAName, xbase::Value(date));
  OpenOptions options;
  options.private_variable = true;
  const TableHandle handle = NameFile(run, "Ventas\\ParamVe2", options);
  sql::Dataset& parameters = *handle.dataset;
  // A missing table is an installation without the parameter: the default stands, unlogged.
  sql::SqlDataSource* data_source = run.sql() != nullptr ? run.sql()->data_source.get() : nullptr;
  try {
    // While this scope is alive, SQL errors are not displayed. A thrown SqlError leaves the
    // default date in place.
    std::optional<sql::ScopedErrorPolicy> unreported;
    if (data_source != nullptr)
      unreported.emplace(*data_source, sql::ScopedErrorPolicy::Change{.display_errors = false});
    if (parameters.ReQuery("PMonoFacA") && !parameters.Eof()) {
      const xbase::Value value = parameters.Field("PMonoFacA");
      if (value.is_date() && !value.date().empty()) date = value.date();
    }
  } catch (const sql::SqlError&) {
  }
  parameters.Close();
  // The closed dataset stops being the run's current table.
  if (run.base_activa == handle.dataset) run.base_activa.reset();
  run.SetValue(kMonoFacAName, xbase::Value(date));
}

}  // namespace morvento::tables
