// Names of the run's temporary tables: eight upper-case letters, handed out in odometer order
// from the `CNAMETEM` field of the configuration table, which every run of the working folder
// shares and advances under its record lock.
#ifndef MORVENTO_TABLES_TEMP_NAMES_H_
#define MORVENTO_TABLES_TEMP_NAMES_H_

#include <string>
#include <string_view>

namespace morvento::tables {

inline constexpr std::string_view kFirstTempName = "AAAAAAAA";
inline constexpr std::string_view kLastTempName = "ZZZZZZZZ";

// INCNAMETEM: the next name. Works on the trimmed name, from its last letter leftwards: a
// letter other than "Z" becomes the next letter and the walk stops; a "Z" becomes "A" and the
// carry moves left (AAAAAAAZ is followed by AAAAAABA). A carry out of the first letter gives
// "A" followed by the letters, one longer; callers restart at AAAAAAAA before that happens.
std::string IncNameTem(std::string_view name);

}  // namespace morvento::tables

#endif  // MORVENTO_TABLES_TEMP_NAMES_H_
