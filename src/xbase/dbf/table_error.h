// Errors of the table engine (DBF and FPT files, work areas). Both kinds are xBase runtime
// errors of subsystem DBFCDX, so the request cycle logs them like any other runtime error.
// A damaged file is its own kind (xbase/core/corruption.h): it names the file, the byte offset and
// what was wrong.
#ifndef MORVENTO_XBASE_DBF_TABLE_ERROR_H_
#define MORVENTO_XBASE_DBF_TABLE_ERROR_H_

#include <cstdint>
#include <string>

#include "xbase/core/corruption.h"
#include "xbase/core/runtime_error.h"

namespace morvento::xbase {

inline constexpr const char* kTableSubsystem = kTableEngineSubsystem;

// Subcodes of the operations that cannot be done (not corruption).
inline constexpr int kTableOpenError = 1001;        // the file cannot be opened or created
inline constexpr int kTableWriteError = 1011;       // a write or flush failed
inline constexpr int kTableDataTypeError = 1020;    // a value of the wrong kind for a field
inline constexpr int kTableNoSuchField = 1021;      // unknown field name or position
inline constexpr int kTableExclusiveNeeded = 1023;  // pack/zap without exclusive use
inline constexpr int kTableNotOpen = 1030;          // an operation on a closed work area
inline constexpr int kTableBadStructure = 1040;     // a field list that cannot be created
inline constexpr int kTableCorrupt = 1012;
inline constexpr int kTableNoSuchRecord = 1024;  // a record number past the end
inline constexpr int kTableLockRequired = 1022;  // a shared record written without its lock
inline constexpr int kTableReadOnly = 1025;      // a write to a table opened read-only

class TableError : public RuntimeError {
 public:
  TableError(std::string description, std::string operation, int subcode)
      : RuntimeError(std::move(description), kTableSubsystem, std::move(operation), subcode) {}
};

class TableCorruption : public Corruption {
 public:
  TableCorruption(std::string file, std::uint64_t offset, const std::string& what)
      : Corruption("table", std::move(file), offset, what, kTableCorrupt) {}
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_DBF_TABLE_ERROR_H_
