// The configuration table CLAVE.CFG of the working folder: a DBF file under that name with one
// record. Fields read: MAINPATH (base folder of the business tables), SUCURSAL (branch),
// PTOVTA (point of sale), NETUSE (optional command line that maps the tables' network drive)
// and CNAMETEM (the last temporary table name handed out).
#ifndef MORVENTO_TABLES_CLAVE_CFG_H_
#define MORVENTO_TABLES_CLAVE_CFG_H_

#include <string>

#include "tables/run_context.h"

namespace morvento::tables {

inline constexpr const char* kClaveFileName = "CLAVE.CFG";
inline constexpr const char* kClaveAlias = "CLAVE";

struct ClaveConfig {
  std::string mainpath;  // as stored
  std::string sucursal;
  std::string ptovta;
  std::string netuse;  // empty when the field is missing or blank
};

// The path of CLAVE.CFG in the working folder (found without regard to case).
std::string ClavePath(RunContext& run);

// Opens CLAVE.CFG shared under the alias CLAVE, reads its first record and closes it again.
// Raises RuntimeError when the file cannot be opened or read.
ClaveConfig ReadClaveCfg(RunContext& run);

// `USERPATH` from MAINPATH: trimmed, upper-cased, without a trailing backslash.
std::string UserPathFrom(const std::string& mainpath);

}  // namespace morvento::tables

#endif  // MORVENTO_TABLES_CLAVE_CFG_H_
