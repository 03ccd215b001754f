// Numbers as they are written into PDF content and objects.
//
// Positions in text operators and the MediaBox use the picture "9999.99", font sizes "999.99",
// colour components "9.9999": a fixed number of decimals, rounded half away from zero, leading
// blanks removed. Every other operand is written in plain decimal form: no exponent, no
// trailing zeros, at most four decimals.
#ifndef MORVENTO_DOCUMENTS_PDF_PDF_NUMBER_H_
#define MORVENTO_DOCUMENTS_PDF_PDF_NUMBER_H_

#include <string>

namespace morvento::documents::pdf {

struct NumberPicture {
  int width;
  int decimals;
};

inline constexpr NumberPicture kCoordinatePicture{7, 2};  // "9999.99"
inline constexpr NumberPicture kFontSizePicture{6, 2};    // "999.99"
inline constexpr NumberPicture kColourPicture{6, 4};      // "9.9999"

// The value in the picture, trimmed. A value too large for the picture is written with the
// same decimals in as many digits as it needs: a field of asterisks would break the content.
std::string FormatPicture(double value, NumberPicture picture);

// Plain decimal form: "18", "0.5", "-3.1416"; negative zero and non-finite values give "0".
std::string PlainNumber(double value);

}  // namespace morvento::documents::pdf

#endif  // MORVENTO_DOCUMENTS_PDF_PDF_NUMBER_H_
