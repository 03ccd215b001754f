// Opening business tables by their logical name (`Ventas\Facturas`, `Principa\System.Cfg`)
// below the base folder `USERPATH`, the record lock with its bounded retry, and the end-of-run
// cleanup.
//
// A logical name is a folder, a backslash and a table name, optionally with an extension. Its
// physical path is `USERPATH` + "\" + name, as the business system writes it; the run resolves
// it to this machine's path (drive map, names without regard to case) only when it opens it.
#ifndef MORVENTO_TABLES_TABLE_OPENER_H_
#define MORVENTO_TABLES_TABLE_OPENER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "tables/run_context.h"
#include "xbase/area/work_area.h"

namespace morvento::tables {

// The name under which a table is known when the caller gives no alias: the table name
// upper-cased without ".CFG", ".MNU", ".TLB" and ".FLD" (`Principa\System.Cfg` gives SYSTEM).
std::string TableVariableName(std::string_view logical_name);

// The physical path text of a logical name: `USERPATH` + "\" + name.
std::string PhysicalPath(const RunContext& run, std::string_view logical_name);

// True when a client's folder and table names stay inside the base folder: no "..", no
// absolute path or drive letter, and no path separator inside the table name.
bool IsSafeTableLocation(std::string_view folder, std::string_view table);

struct NameFileOptions {
  std::string alias;       // empty: the variable name is the table's own name
  bool exclusive = false;  // open exclusively instead of shared
  bool quiet = false;      // a refused open asks no question
};

// NAMEFILE for a plain dBase table: opens the table in a new work area, which becomes the
// current one, and selects its first index order. A missing file opens nothing and reports
// nothing. A refused open asks the operator (Retry repeats, Cancel leaves the table closed).
// Answers the physical path text.
std::string NameFilePlain(RunContext& run, std::string_view logical_name,
                          const NameFileOptions& options = {});

// NAMEFILEDOS: opens like NameFilePlain but never asks: a missing file is logged as
// "La tabla <file> no esta disponible", a file that cannot be opened as "No se puede tener
// acceso a <name>", and in both cases "ErrNameF.txt" in the working folder gets the file path.
std::string NameFileDos(RunContext& run, std::string_view logical_name, std::string_view alias = {},
                        bool exclusive = false);

// BLOCKREC / CHECKRLOCK: locks the current record of the current area; true when it is held.
// After a refused first try it retries up to 100 times, logging "Intentando acceder tabla
// <alias> <record>" after each try but the last.
bool BlockRec(RunContext& run);

// Locks `record` of `area` as well, keeping the locks the area already holds, with the same
// bounded wait; the record becomes current and is read again once it is held. For changes that
// must reach several records of one table together or not at all.
bool BlockRecord(RunContext& run, xbase::WorkArea& area, std::uint32_t record);

// CERRAR: closes every work area and deletes the run's temporary tables with their memo and
// index files (missing files are ignored).
void Cerrar(RunContext& run);

}  // namespace morvento::tables

#endif  // MORVENTO_TABLES_TABLE_OPENER_H_
