/*
 * Maps voucher kinds, condition letters and the authority's numeric codes to the invoice's printed
 * titles, labels and codes, and works out where a right-aligned number starts. Each lookup checks
 * only the leading characters of its argument. When nothing matches, it falls back to blanks, "00"
 * or an empty text rather than failing. Numbers are printed and parsed through the xbase number
 * helpers.
 */
#include "documents/invoice/invoice_texts.h"

#include <cmath>
#include <cstdlib>

#include "xbase/core/number_format.h"
#include "xbase/core/text.h"
#include "xbase/core/value.h"

namespace morvento::documents::invoice {

using xbase::operator""_cp1252;

namespace {

// The letter's row of the voucher code table: FA, ND, NC, other kind.
struct CodeRow {
  std::string_view letter;
  std::string_view fa, nd, nc, other;
};
// One row per letter. Any letter not listed, E included, gives "00". Letter C uses "11" for other
// kinds as well as for FA.
constexpr CodeRow kCodeRows[] = {
    {"A", "01", "02", "03", "39"},
    {"B", "06", "07", "08", "40"},
    {"M", "51", "52", "53", "39"},
    {"C", "11", "12", "13", "11"},
};

}  // namespace

std::string FEDaIva(std::string_view letter) {
  if (letter.empty()) return std::string(20, ' ');
  // Only the first character counts, so "Inscripto" and "I" give the same condition.
  switch (letter.front()) {
    case 'I':
      return "IVA Responsable Inscripto";
    case 'M':
      return "IVA Responsable Monotributo";
    case 'C':
      return "IVA Consumidor Final";
    case 'E':
      return "IVA Exento";
    case 'A':
      return "IVA No Alcanzado";
    default:
      return std::string(20, ' ');
  }
}

std::string FEDaCompro(std::string_view kind) {
  if (kind.starts_with("FA")) return "FACTURA";
  if (kind.starts_with("NC")) return std::string("NOTA DE CRÉDITO"_cp1252);
  if (kind.starts_with("ND")) return std::string("NOTA DE DÉBITO"_cp1252);
  return std::string(10, ' ');
}

double FEDaComproX(std::string_view kind) {
  if (kind.starts_with("NC")) return 370;
  if (kind.starts_with("ND")) return 375;
  return 400;
}

// Finds the row by the letter's first character, then tests the kind in the order FA, ND, NC. For
// example, ("NC", "B") gives "08" and ("RE", "A") gives "39".
std::string FEDaCodigo(std::string_view kind, std::string_view letter) {
  for (const CodeRow& row : kCodeRows) {
    if (letter.empty() || letter.front() != row.letter.front()) continue;
    if (kind.starts_with("FA")) return std::string(row.fa);
    if (kind.starts_with("ND")) return std::string(row.nd);
    if (kind.starts_with("NC")) return std::string(row.nc);
    return std::string(row.other);
  }
  return "00";
}

std::string GetComproFromTipo(std::string_view code) {
  // The code is read as a number, so "201" and "0201" give the same title.
  switch (NumericValueOf(code)) {
    case 201:
    case 206:
    case 211:
      return std::string("FACTURA DE CRÉDITO ELECTRÓNICA"_cp1252);
    case 202:
    case 207:
    case 212:
      return std::string("NOTA DE DÉBITO ELECTRÓNICA"_cp1252);
    case 203:
    case 208:
    case 213:
      return std::string("NOTA DE CRÉDITO ELECTRÓNICA"_cp1252);
    default:
      return {};
  }
}

double FECorrectNumber(double value, double x, int decimals) {
  const double integer_part = std::floor(std::fabs(value));
  // Counts the digits of the integer part, at least 1, and ignores the sign. For 1234.5 with x 500
  // and 2 decimals: 4 digits, so 500 − (4 + 2 − 3) × 4.5 = 486.5.
  const int digits = integer_part < 1 ? 1 : static_cast<int>(std::log10(integer_part)) + 1;
  return x - (digits + decimals - 2 - 1) * 4.5;
}

std::string PrintedNumber(double value, int decimals) {
  return xbase::FormatNumberComma(value, 30, decimals);
}

// The cast drops any fraction, so "12.9" gives 12.
long NumericValueOf(std::string_view text) { return static_cast<long>(xbase::ParseDecimal(text)); }

}  // namespace morvento::documents::invoice
