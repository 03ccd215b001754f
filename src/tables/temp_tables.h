// The run's temporary work tables (OPENTMP): dBase tables in the folder GTemp of the working
// folder, named by eight upper-case letters that every run of the working folder takes from
// the CNAMETEM field of CLAVE.CFG, under that record's lock, so that no two runs get the same
// name. The tables are registered in the run's list, and CERRAR deletes them.
#ifndef MORVENTO_TABLES_TEMP_TABLES_H_
#define MORVENTO_TABLES_TEMP_TABLES_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/run_context.h"
#include "xbase/dbf/dbf_table.h"

namespace morvento::tables {

inline constexpr const char* kTempFolder = "GTemp";

// Creates GTemp\<NAME>.TMP with `structure` (the current area's when empty) and opens it under
// `alias`, exclusively unless `shared`; it becomes the current area. Answers the table path
// (GTemp\<NAME>.TMP), also when every open attempt failed, or nothing when the name could not
// be chosen. A failure is logged as "Error al abrir Temporal <alias>".
std::optional<std::string> OpenTmp(RunContext& run, std::string_view alias,
                                   std::vector<xbase::FieldDefinition> structure = {},
                                   bool shared = false);

}  // namespace morvento::tables

#endif  // MORVENTO_TABLES_TEMP_TABLES_H_
