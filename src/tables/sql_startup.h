// The SQL start-up of a run (step 9 of the request cycle): CONNECTSQL(.T.) builds the
// catalogue, connects the shared data source from "Borvel.Ini" of the program folder and reads
// the mirror list; then ENTRADA reads the start-up parameters. When no connection can be
// made, "Error.txt" has been written and sql::RunAborted is raised: the run must end.
#ifndef MORVENTO_TABLES_SQL_STARTUP_H_
#define MORVENTO_TABLES_SQL_STARTUP_H_

#include <string>

#include "tables/run_context.h"

namespace morvento::tables {

// `program_folder` holds "Borvel.Ini"; "Error.txt" goes to the run's working folder.
void StartSql(RunContext& run, const std::string& program_folder);

}  // namespace morvento::tables

#endif  // MORVENTO_TABLES_SQL_STARTUP_H_
