// TIPOPLATA: the 23-character description of a value received on a receipt, from its type
// letter (texts of the business system, kept byte for byte):
//
//   P  "Efectivo Pesos   ( $ ) "
//   D  "Efectivo Dolares (U$S) ", or the first 23 characters of `MDES` of the currency
//   C  "Cheque        "            (14 characters, as the business system has it)
//   I  "Retencion de IVA       "
//   B  "Retencion IIBB         "
//   G  "Retencion de Ganan.    "
//   O  "Otras Retenciones      ", or the retention concept's name when one is given
//   S  "Retencion SUSS         "
//   Z  "Otros Conceptos        ", or the first `length` characters of the line's concept
//   T  "Tarjeta de Credito     "
//   V  "DEVOLUCION EFECTIVO    "
//   L  "DEV. " followed by the first 18 characters of `MDES` of the currency when found
//   A  "Transf. Bancaria       ", or the first 23 characters of the bank's `BDES`; then
//      characters 11 to 23 become the first 13 characters of the line's concept, if any
//   any other letter: 23 blanks
//
// Currencies are sought in the open `MONEDAS` (its current order), banks in the open `BANCOS`
// (order "BanCod"); a table that is not open finds nothing. The line's concept (`DCOM`) comes
// from the open work table "DeOtroTe" (record whose `DREN` is the line number) when no receipt
// code is given, otherwise from `Caja\DetaOtro` (order "Detaotr1", code + line number). The
// work area that was current is current again on return.
#ifndef MORVENTO_DOCUMENTS_RECEIPT_TIPO_PLATA_H_
#define MORVENTO_DOCUMENTS_RECEIPT_TIPO_PLATA_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tables/run_context.h"

namespace morvento::documents::receipt {

struct ValueKindDetails {
  std::string_view currency = "     ";      // MYMON
  std::string_view bank;                    // BB
  std::optional<int> line;                  // PAREN: becomes the run's line number `REN`
  std::string_view receipt_code;            // PACODREC
  std::size_t length = 23;                  // NLENGDES
  std::string_view retention = "        ";  // PAROTU
};

std::string TipoPlata(tables::RunContext& run, std::string_view letter,
                      const ValueKindDetails& details = {});  // TIPOPLATA

}  // namespace morvento::documents::receipt

#endif  // MORVENTO_DOCUMENTS_RECEIPT_TIPO_PLATA_H_
