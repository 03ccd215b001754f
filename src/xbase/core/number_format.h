// Numbers written as text the way the xBase runtime writes them: a fixed field of `width`
// characters with `decimals` decimals, rounded half away from zero, no grouping, right-aligned
// with blanks, and filled with asterisks when the number does not fit the field.
#ifndef MORVENTO_XBASE_CORE_NUMBER_FORMAT_H_
#define MORVENTO_XBASE_CORE_NUMBER_FORMAT_H_

#include <string>
#include <string_view>

namespace morvento::xbase {

// Rounds half away from zero at `decimals` decimals. The value is first taken at its shortest
// decimal form, so a value typed as 1.005 rounds to 1.01 although its binary form is a little
// below it.
double RoundHalfAway(double value, int decimals);

// The number in `width` characters with `decimals` decimals and a point as separator; a
// negative zero after rounding is written without its sign. Not fitting: `width` asterisks.
std::string FormatNumber(double value, int width, int decimals);
// The same, leading blanks removed (the form of every number in the answers).
std::string FormatNumberTrimmed(double value, int width, int decimals);
// The same with a comma as decimal separator (the form of printed documents), trimmed.
std::string FormatNumberComma(double value, int width, int decimals);

// Reads a decimal number as the runtime's VAL does: leading blanks skipped, an optional sign,
// digits, an optional point and digits; reading stops at the first other character; no digits
// give 0.
double ParseDecimal(std::string_view text);

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CORE_NUMBER_FORMAT_H_
