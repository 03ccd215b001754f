/*
 * Gives each payment-type code a fixed description of kPaymentTypeWidth characters for receipts,
 * chosen by the code's first character. Codes D, L and A may replace or extend the fixed text with
 * a description from MONEDAS or BANCOS. OpenTableDescription reads those tables only when the
 * caller already has them open, and leaves them where it found them.
 */
#include "business/payment_types.h"

#include "business/helper_table.h"
#include "xbase/core/text.h"

namespace morvento::business {

namespace {

// Each description is stored padded to the width.
constexpr std::string_view kCash = "Efectivo Pesos   ( $ ) ";
constexpr std::string_view kDollars = "Efectivo Dolares (U$S) ";
constexpr std::string_view kCheque = "Cheque                 ";
constexpr std::string_view kCard =
    "Tarjeta D\xE9"
    "bito/Cr\xE9"
    "dito ";
constexpr std::string_view kReturn = "DEV.                   ";
constexpr std::string_view kTransfer = "Transf. Bancaria       ";
constexpr std::string_view kOther = "Otro Concepto          ";
constexpr std::string_view kDeposits = "Senias Recibidas       ";
constexpr std::string_view kHealthCover = "Cobertura Obra Social  ";
constexpr std::string_view kPlusPagos = "PlusPagos              ";
constexpr std::string_view kMercadoPago = "Mercado Pago           ";

// A description of a table the caller has open, cut or padded to the width; empty when the
// table is not open or has no such code. The table keeps its order and record.
std::string OpenTableDescription(tables::RunContext& run, std::string_view alias,
                                 std::string_view tag, std::string_view code_field,
                                 std::string_view description_field, std::string_view code) {
  // Find looks only among the caller's open areas and opens nothing, so a closed MONEDAS or BANCOS
  // gives an empty answer and the fixed text is used.
  xbase::WorkArea* area = run.areas().Find(alias);
  if (area == nullptr || !area->FieldPos(description_field)) return {};
  // Built only after the checks above, so every later return puts the table back on the caller's
  // order and record.
  KeepPosition keep(*area);
  if (!FindByKey(*area, tag, code_field, code)) return {};
  const xbase::Value description = area->FieldGet(description_field);
  // A description field that is not text counts as not found.
  if (!description.is_character()) return {};
  return xbase::PadRight(description.text(), kPaymentTypeWidth);
}

std::string CurrencyDescription(tables::RunContext& run, std::string_view currency) {
  return OpenTableDescription(run, "MONEDAS", "MonCod", "MCOD", "MDES", currency);
}

}  // namespace

std::string TipoPlata2(tables::RunContext& run, std::string_view code, std::string_view currency,
                       std::string_view bank, std::string_view description) {
  // An empty code becomes '\0', which no case matches, so it gets 23 blanks from the default
  // branch.
  const char kind = code.empty() ? '\0' : code.front();
  switch (kind) {
    case 'P':
      return std::string(kCash);
    case 'D': {
      const std::string found = CurrencyDescription(run, currency);
      // A currency missing from MONEDAS, or MONEDAS not being open, falls back to the fixed
      // dollars text.
      return found.empty() ? std::string(kDollars) : found;
    }
    case 'C':
      return std::string(kCheque);
    case 'T':
      return std::string(kCard);
    case 'L':
      // When the currency is not found, the empty lookup adds nothing and only the 23-character
      // "DEV." text comes back.
      return std::string(kReturn) + CurrencyDescription(run, currency);
    case 'A': {
      const std::string found =
          xbase::AllTrim(bank).empty()
              ? std::string()
              : OpenTableDescription(run, "BANCOS", "BanCod", "BCOD", "BDES", bank);
      return found.empty() ? std::string(kTransfer) : found;
    }
    case 'Z':
      return std::string(kOther);
    case 'E':
      return std::string(kDeposits);
    case 'R':
      // A description given by the caller is cut or padded to the width, like a looked-up one.
      return xbase::AllTrim(description).empty() ? std::string(kHealthCover)
                                                 : xbase::PadRight(description, kPaymentTypeWidth);
    case 'U':
      return std::string(kPlusPagos);
    case 'M':
      return std::string(kMercadoPago);
    default:
      return std::string(kPaymentTypeWidth, ' ');
  }
}

}  // namespace morvento::business
