// The fixed texts and positions of the electronic invoice: VAT conditions, voucher titles, the
// authority's voucher codes, and the right alignment of printed numbers. Texts are
// Windows-1252, as the PDF writer draws them.
#ifndef MORVENTO_DOCUMENTS_INVOICE_INVOICE_TEXTS_H_
#define MORVENTO_DOCUMENTS_INVOICE_INVOICE_TEXTS_H_

#include <string>
#include <string_view>

namespace morvento::documents::invoice {

// FEDaIva: the VAT condition of a condition letter (I, M, C, E, A); 20 blanks for any other.
std::string FEDaIva(std::string_view letter);
// FEDaCompro: "FACTURA", "NOTA DE CRÉDITO", "NOTA DE DÉBITO"; 10 blanks for another kind.
std::string FEDaCompro(std::string_view kind);
// FEDaComproX: the x of the title: FA 400, NC 370, ND 375, other 400.
double FEDaComproX(std::string_view kind);
// FEDaCodigo: the authority's two-digit voucher code of a kind and letter ("01" for FA A).
std::string FEDaCodigo(std::string_view kind, std::string_view letter);
// GETCOMPROFROMTIPO: the title of the MiPyME credit vouchers 201-213 (a code read as a
// number); empty for any other code.
std::string GetComproFromTipo(std::string_view code);

// FECorrectNumber: where a right-aligned number starts. `x` is the place of a number with a
// one-digit integer part and two decimals; each further digit (integer or decimal) moves it
// 4.5 points left: x − (digits + decimals − 3) × 4.5.
double FECorrectNumber(double value, double x, int decimals = 2);

// A printed amount: rounded to `decimals`, trimmed, comma as decimal separator.
std::string PrintedNumber(double value, int decimals = 2);

// The numeric value of a text as the runtime's VAL reads it ("0001" is 1).
long NumericValueOf(std::string_view text);

}  // namespace morvento::documents::invoice

#endif  // MORVENTO_DOCUMENTS_INVOICE_INVOICE_TEXTS_H_
