// TIPOPLATA2: the 23-character description of a payment type printed on receipts (texts in
// Windows-1252).
//
//   P  "Efectivo Pesos   ( $ ) "
//   D  "Efectivo Dolares (U$S) ", or `MDes` of the currency in the open `MONEDAS`
//   C  "Cheque                 "
//   T  "Tarjeta Débito/Crédito "
//   L  "DEV.                   " followed by `MDes` of the currency when found (46 characters)
//   A  "Transf. Bancaria       ", or `BDes` of the bank in the open `BANCOS`
//   Z  "Otro Concepto          "
//   E  "Senias Recibidas       "
//   R  "Cobertura Obra Social  ", or the description argument when given
//   U  "PlusPagos              "
//   M  "Mercado Pago           "
//   any other code: 23 blanks
//
// Looked-up descriptions are cut or padded to 23. The currency and bank tables are read only
// when the caller has them open; their order and record are kept.
#ifndef MORVENTO_BUSINESS_PAYMENT_TYPES_H_
#define MORVENTO_BUSINESS_PAYMENT_TYPES_H_

#include <string>
#include <string_view>

#include "tables/run_context.h"

namespace morvento::business {

inline constexpr std::size_t kPaymentTypeWidth = 23;

std::string TipoPlata2(tables::RunContext& run, std::string_view code,
                       std::string_view currency = "     ", std::string_view bank = {},
                       std::string_view description = {});  // TIPOPLATA2

}  // namespace morvento::business

#endif  // MORVENTO_BUSINESS_PAYMENT_TYPES_H_
