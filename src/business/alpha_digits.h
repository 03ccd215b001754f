// Numbers written in base 64 with the digits 0-9, A-Z, a-z, "#" and "$" (SYMALFA, DECI2ALFA),
// as the business system writes short keys.
#ifndef MORVENTO_BUSINESS_ALPHA_DIGITS_H_
#define MORVENTO_BUSINESS_ALPHA_DIGITS_H_

#include <string>
#include <string_view>

namespace morvento::business {

// The digit of value 0 to 63; empty for any other value.
std::string SymAlfa(int digit);  // SYMALFA

// The number written in decimal in `number_text` (leading blanks skipped, reading stops at the
// first character that is not a digit) in base 64, most significant digit first; "0" for zero.
// A sign and a fraction are ignored.
std::string Deci2Alfa(std::string_view number_text);  // DECI2ALFA

}  // namespace morvento::business

#endif  // MORVENTO_BUSINESS_ALPHA_DIGITS_H_
