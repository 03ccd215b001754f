// The fixed log messages and operator questions of the table layer, as the log readers know
// them, byte for byte (Windows-1252). A message that goes on with a name or a reason ends with
// the separator that comes before it.
#ifndef MORVENTO_TABLES_FIXED_TEXTS_H_
#define MORVENTO_TABLES_FIXED_TEXTS_H_

#include <string_view>

#include "xbase/core/text.h"

namespace morvento::tables {

using xbase::operator""_cp1252;

// The open question asked when a table cannot be had: title, then the text around the name.
inline constexpr std::string_view kOpenErrorTitle = "ERROR DE APERTURA";
inline constexpr std::string_view kOpenErrorBefore = "Atención no se puede tener acceso a "_cp1252;
inline constexpr std::string_view kOpenErrorAfter = " no siga con este proceso !!!";

// Opening tables (NameFileDos, the DBF dataset, temporary tables).
inline constexpr std::string_view kLogNoAccess = "No se puede tener acceso a ";
inline constexpr std::string_view kLogTableBefore = "La tabla ";
inline constexpr std::string_view kLogTableUnavailable = " no esta disponible";
inline constexpr std::string_view kLogNameNotAssigned =
    "Property cName not assigned, imppossible to continue";
inline constexpr std::string_view kLogAlreadyOpen = " ya está abierto"_cp1252;
inline constexpr std::string_view kLogInUse = "en uso por otro usuario";
inline constexpr std::string_view kLogInExclusiveUse = "en uso exclusivo por otro usuario";
inline constexpr std::string_view kLogTempOpen = "Error al abrir Temporal ";

// Record locks and writes.
inline constexpr std::string_view kLogLockRetry = "Intentando acceder tabla ";
inline constexpr std::string_view kLogFieldWriteBefore = "Error al grabar el campo ";
inline constexpr std::string_view kLogFieldWriteTable = " de ";
inline constexpr std::string_view kLogFieldMissing = ": no existe";
inline constexpr std::string_view kLogMirrorFailed = "Error al replicar en MySQL: ";

}  // namespace morvento::tables

#endif  // MORVENTO_TABLES_FIXED_TEXTS_H_
