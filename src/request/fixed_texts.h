// The fixed answers and log messages of the request cycle, as the clients and the log readers
// know them, byte for byte (Windows-1252).
#ifndef MORVENTO_REQUEST_FIXED_TEXTS_H_
#define MORVENTO_REQUEST_FIXED_TEXTS_H_

#include <string_view>

#include "xbase/core/text.h"

namespace morvento::request {

using xbase::operator""_cp1252;

// Answers. Each is one line with no line end after the closing brace.
inline constexpr std::string_view kAnswerUserNotEnabled =
    "{\"error\": \"Usuario no habilitado desde el Nodo Principal.\"}"_cp1252;
inline constexpr std::string_view kAnswerDriveUnreachable =
    "{\"error\": \"No se encuentra la unidad o la ruta es inválida...\"}"_cp1252;
inline constexpr std::string_view kAnswerRequestMissing =
    "{\"error\": \"No se encuentra el elemento de intercambio...\"}"_cp1252;
inline constexpr std::string_view kAnswerUnknownCommand =
    "{\"error\": \"Comando no reconocido...\"}"_cp1252;
inline constexpr std::string_view kAnswerNotExecuted =
    "{\"error\": \"No se pudo ejecutar el proceso...\"}"_cp1252;
inline constexpr std::string_view kAnswerTableNotOpened =
    "{\"error\": \"No fue posible abrir tabla...\"}"_cp1252;

// Log messages.
inline constexpr std::string_view kLogNoArgument = "P1 es Nil."_cp1252;
inline constexpr std::string_view kLogNoClave = "Error. No está archivo Clave.Cfg."_cp1252;
inline constexpr std::string_view kLogDriveUnreachable =
    " No se encuentra la unidad o la ruta es inválida..."_cp1252;
inline constexpr std::string_view kLogRequestMissing =
    "Error. No se encuentra el elemento de intercambio."_cp1252;
inline constexpr std::string_view kLogJsonObject = "Error al generar JSon Object."_cp1252;
inline constexpr std::string_view kLogClaveReopen = "Error la abrir Clave.cfg ."_cp1252;
inline constexpr std::string_view kLogBrowse = "Error en ActionBrowse."_cp1252;
inline constexpr std::string_view kLogBrowseTableMissing =
    "Error. No fue posible abrir Tabla."_cp1252;
inline constexpr std::string_view kLogBrowseOpen = "Error al abrir Tabla "_cp1252;
inline constexpr std::string_view kLogBrowseRow = "Error al Generar JSon por Fila."_cp1252;

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_FIXED_TEXTS_H_
