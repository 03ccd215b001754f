// The business system's stored passwords.
//
// The system password is kept in the parameter table as 18 decimal digits, three per
// character: the digits of a character are (code + 23) * 7. Database passwords in
// configuration tables are scrambled reversibly: a marker character of code factor + 60, then
// three upper-case hexadecimal digits of code * factor per character, where the factor
// (11..21) comes from the key.
#ifndef MORVENTO_TABLES_STORED_PASSWORDS_H_
#define MORVENTO_TABLES_STORED_PASSWORDS_H_

#include <string>
#include <string_view>

namespace morvento::tables {

// ARMACLAVE: the six characters of the stored digits (only the first 18 digits count).
std::string ArmaClave(std::string_view digits);

// ENCRIPTAR: the scrambled form of `clear` under `key`.
std::string Encriptar(std::string_view clear, std::string_view key);

// DECRIPTAR: the clear text; "" when the text is damaged (a group that is not hexadecimal or
// that divides to zero).
std::string Decriptar(std::string_view scrambled);

}  // namespace morvento::tables

#endif  // MORVENTO_TABLES_STORED_PASSWORDS_H_
