// The helpers with which answers are written: escaping a text for a JSON string, writing a
// number, and reading the date of a JSON date text.
#ifndef MORVENTO_JSON_JSON_TEXT_H_
#define MORVENTO_JSON_JSON_TEXT_H_

#include <string>
#include <string_view>

#include "xbase/core/date.h"

namespace morvento::json {

// Every backslash doubled and every double quote preceded by a backslash. Bytes below 0x20
// would make the answer invalid JSON, so they are escaped too (\n, \r, \t, else \u00XX);
// bytes above 127 pass through (answers are Windows-1252 texts).
std::string JsonFormat(std::string_view text);

// A number as an answer writes it: in a field of `width` characters with `decimals` decimals,
// trimmed. A number that does not fit the field is written whole with the same decimals instead
// of the runtime's asterisks, which no JSON reader accepts; one beyond every field (1E35 and
// more) or not finite has no digits to write and is null.
std::string JsonNumber(double value, int width, int decimals);

// The first ten characters without their "-", read as yyyymmdd ("2024-05-31T10:00:00Z" is
// 31 May 2024); anything that is not a valid date gives the empty date.
xbase::Date JsonToDate(std::string_view text);

}  // namespace morvento::json

#endif  // MORVENTO_JSON_JSON_TEXT_H_
