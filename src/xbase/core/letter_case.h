// The letter-case rule of UPPER() and LOWER() in expressions and index keys. It is a property
// of an installation (the desktop program builds its keys with the code-page table it runs
// with), so it is passed along with the run and the index, never kept process-wide.
//
//   kAscii  only a-z and A-Z change; every byte above 0x7F stays as it is (0xE1 "á" stays
//           0xE1 under UPPER).
//   kAnsi   the letters of Windows-1252 that have a case pair change as well:
//             0xE0-0xFE <-> 0xC0-0xDE, except 0xF7 "÷" and 0xD7 "×" (signs, not letters)
//             0x9A "š" <-> 0x8A "Š", 0x9C "œ" <-> 0x8C "Œ", 0x9E "ž" <-> 0x8E "Ž",
//             0xFF "ÿ" <-> 0x9F "Ÿ"
//           0xDF "ß", 0xAA "ª", 0xBA "º" and 0xB5 "µ" have no single-byte partner and stay.
#ifndef MORVENTO_XBASE_CORE_LETTER_CASE_H_
#define MORVENTO_XBASE_CORE_LETTER_CASE_H_

#include <optional>
#include <string>
#include <string_view>

namespace morvento::xbase {

enum class LetterCase { kAscii, kAnsi };

std::string ToUpper(std::string_view text, LetterCase rule);
std::string ToLower(std::string_view text, LetterCase rule);

// True when `byte` is a Windows-1252 letter above 0x7F that changes under one of UPPER() or
// LOWER() of the kAnsi rule: the only bytes on which the two rules can differ.
bool IsAnsiCasedLetter(unsigned char byte);

// "ASCII" or "ANSI", as the settings file writes the rule.
std::string_view LetterCaseName(LetterCase rule);
// The rule a settings value names (any case, surrounding blanks ignored); nothing for any
// other text.
std::optional<LetterCase> ParseLetterCase(std::string_view text);

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CORE_LETTER_CASE_H_
