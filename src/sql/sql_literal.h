// SQL literal texts of run-time values. Three forms are in use, each by its own statements:
//
//   TransValue   (`TRANSVALUE`, every INSERT/UPDATE built from values)
//     nil -> NULL; number -> decimal text; logical -> 1/0; date -> YYYYMMDD unquoted (the empty
//     date 00000000); memo -> backslashes doubled, ' as \', in '...'; character -> backslashes
//     doubled, then ' as \' when the text holds a ", else ' as '', in '...'.
//   BindLiteral  (the "?" marks of reQuery)
//     text -> '...' with the connection's escaping (a "%" next to the mark moves inside);
//     date -> 'YYYY-MM-DD'; logical -> 1/0; number -> decimal text; anything else NULL.
//   QuotedLookupLiteral (`MEDAVALORSQL`)
//     text -> "..." with backslashes and " doubled; date -> "YYYYMMDD"; logical -> "1"/"0";
//     number -> decimal text unquoted.
//
// The server runs without NO_BACKSLASH_ESCAPES, so a backslash in a quoted literal escapes the
// next byte; every form therefore doubles backslashes.
#ifndef MORVENTO_SQL_SQL_LITERAL_H_
#define MORVENTO_SQL_SQL_LITERAL_H_

#include <string>
#include <string_view>

#include "xbase/core/value.h"

namespace morvento::sql {

std::string TransValue(const xbase::Value& value, bool is_memo = false);
std::string BindLiteral(const xbase::Value& value, std::string_view prefix = "",
                        std::string_view suffix = "");
std::string QuotedLookupLiteral(const xbase::Value& value);

// The server's string escaping (as its client library escapes): \0, \n, \r, \\, ', ", ^Z.
std::string EscapeString(std::string_view text);

// Decimal text of a number without leading blanks: the value's own decimals when it has them,
// otherwise the shortest text that reads back as the same number.
std::string NumberText(const xbase::Value& number);

// Replaces each "?" of a statement, left to right, by the BindLiteral of the next value; a "%"
// right before or after a mark moves inside the quotes of a text value. Marks inside quoted
// literals of the statement are left alone. Extra marks stay; extra values are ignored.
std::string BindParameters(std::string_view statement, const xbase::ValueArray& values);

}  // namespace morvento::sql

#endif  // MORVENTO_SQL_SQL_LITERAL_H_
