// Values written as text by the library functions: STR and STRZERO for numbers, the picture
// formatting of TRANSFORM, and the plain text form the padding functions take.
#ifndef MORVENTO_XBASE_EXPR_EXPR_VALUE_TEXT_H_
#define MORVENTO_XBASE_EXPR_EXPR_VALUE_TEXT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "xbase/core/date.h"
#include "xbase/core/value.h"

namespace morvento::xbase {

// Width STR() gives a number that has no display size of its own: ten places for the whole
// part, plus the point and the decimals when there are any.
inline constexpr int kDefaultNumberWidth = 10;

struct NumberLayout {
  std::int64_t width = 0;
  std::int64_t decimals = 0;
};

// The width and decimals STR(n, width, decimals) uses: a given width alone means no decimals;
// nothing given takes the number's own size (a field N(12,2): 12 and 2), else the defaults.
NumberLayout StrLayout(const Numeric& n, std::optional<std::int64_t> width,
                       std::optional<std::int64_t> decimals);
// STR(): right-aligned in `layout.width`, rounded half away from zero, asterisks when it does
// not fit. Raises "String overflow" for a width beyond the text limit.
std::string StrText(double value, NumberLayout layout);
// STRZERO(): as STR() with zeros in place of the leading blanks; a minus sign goes first
// (STRZERO(-5, 4) is "-005").
std::string StrZeroText(double value, NumberLayout layout);

// The text a value turns into where a text is needed (PADL and its kin): texts as they are,
// numbers as STR() trimmed, dates by DTOC, logicals as T or F; NIL gives an empty text.
std::string PlainText(const Value& value, const DateSettings& dates);

// TRANSFORM(value, picture). The picture is an optional function part ("@" and letters, ended
// by a blank) and a template:
//   functions  ! upper case   E point and comma swapped   Z zero as blanks   B left-aligned
//   template   9 # digit or character slots, . decimal point, , group separator shown only
//              between digits, ! upper-cased character, A N X L Y * $ character slots; any
//              other character is copied.
// An empty template gives the value's plain form (numbers as STR()).
std::string Transform(const Value& value, std::string_view picture, const DateSettings& dates);

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_EXPR_EXPR_VALUE_TEXT_H_
