// ENTRADA: the start-up parameters of a run, read once after the SQL connection is made.
// It sets `PBFECHAMONOA`, the date from which single-tax-regime customers are invoiced with
// type A: the `PMonoFacA` column of the sales parameters `Ventas\ParamVe2` (a MySQL table),
// or 1 July 2021 when the table is missing, has no row or holds an empty date.
#ifndef MORVENTO_TABLES_ENTRADA_H_
#define MORVENTO_TABLES_ENTRADA_H_

#include "tables/run_context.h"
#include "xbase/core/date.h"

namespace morvento::tables {

inline constexpr std::string_view kMonoFacAName = "PBFECHAMONOA";

xbase::Date DefaultMonoFacA();

void Entrada(RunContext& run);

}  // namespace morvento::tables

#endif  // MORVENTO_TABLES_ENTRADA_H_
