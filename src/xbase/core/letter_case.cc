/*
 * Implements UPPER() and LOWER() as byte-for-byte lookups in 256-entry tables built at compile
 * time, one upper and one lower table per letter-case rule. BuildMaps starts from the identity and
 * links each capital with its small letter, so every byte without a partner maps to itself. MapsOf
 * picks the tables for a rule, and Mapped applies one table to each byte of the text.
 * IsAnsiCasedLetter reads the ANSI tables to find the bytes on which the two rules differ.
 */
#include "xbase/core/letter_case.h"

#include <array>
#include <cstdint>

#include "xbase/core/text.h"

namespace morvento::xbase {

namespace {

using ByteMap = std::array<std::uint8_t, 256>;

constexpr std::uint8_t kAsciiCaseDistance = 'a' - 'A';
// In the 0xC0-0xFE block of Windows-1252 the small letter lies 0x20 above its capital.
constexpr std::uint8_t kLatin1CaseDistance = 0x20;
constexpr std::uint8_t kLatin1CapitalsFirst = 0xC0;
constexpr std::uint8_t kLatin1CapitalsLast = 0xDE;
constexpr std::uint8_t kMultiplicationSign = 0xD7;

// The case pairs outside that block: (capital, small).
constexpr std::pair<std::uint8_t, std::uint8_t> kOtherPairs[] = {
    {0x8A, 0x9A},  // Š š
    {0x8C, 0x9C},  // Œ œ
    {0x8E, 0x9E},  // Ž ž
    {0x9F, 0xFF},  // Ÿ ÿ
};

struct CaseMaps {
  ByteMap upper;
  ByteMap lower;
};

constexpr CaseMaps BuildMaps(LetterCase rule) {
  CaseMaps maps{};
  for (int b = 0; b < 256; ++b) {
    maps.upper[b] = static_cast<std::uint8_t>(b);
    maps.lower[b] = static_cast<std::uint8_t>(b);
  }
  // Each pair sets both directions, upper for the small letter and lower for the capital. The
  // capital's upper entry and the small letter's lower entry stay identity.
  const auto pair = [&maps](std::uint8_t capital, std::uint8_t small) {
    maps.upper[small] = capital;
    maps.lower[capital] = small;
  };
  for (int c = 'A'; c <= 'Z'; ++c) {
    pair(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c + kAsciiCaseDistance));
  }
  if (rule == LetterCase::kAnsi) {
    for (int c = kLatin1CapitalsFirst; c <= kLatin1CapitalsLast; ++c) {
      // Skipping the sign also leaves the byte 0x20 above it unpaired, so neither byte changes
      // under either table.
      if (c == kMultiplicationSign) continue;
      pair(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c + kLatin1CaseDistance));
    }
    for (const auto& [capital, small] : kOtherPairs) pair(capital, small);
  }
  return maps;
}

constexpr CaseMaps kAsciiMaps = BuildMaps(LetterCase::kAscii);
constexpr CaseMaps kAnsiMaps = BuildMaps(LetterCase::kAnsi);

const CaseMaps& MapsOf(LetterCase rule) {
  return rule == LetterCase::kAnsi ? kAnsiMaps : kAsciiMaps;
}

std::string Mapped(std::string_view text, const ByteMap& map) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(map[static_cast<unsigned char>(c)]);
  return out;
}

}  // namespace

std::string ToUpper(std::string_view text, LetterCase rule) {
  return Mapped(text, MapsOf(rule).upper);
}

std::string ToLower(std::string_view text, LetterCase rule) {
  return Mapped(text, MapsOf(rule).lower);
}

// The bound excludes the ASCII letters, so only bytes whose ANSI mapping differs from the identity
// count.
bool IsAnsiCasedLetter(unsigned char byte) {
  return byte > 0x7F && (kAnsiMaps.upper[byte] != byte || kAnsiMaps.lower[byte] != byte);
}

std::string_view LetterCaseName(LetterCase rule) {
  return rule == LetterCase::kAnsi ? "ANSI" : "ASCII";
}

std::optional<LetterCase> ParseLetterCase(std::string_view text) {
  const std::string name = Upper(AllTrim(text));
  if (name == "ASCII") return LetterCase::kAscii;
  if (name == "ANSI") return LetterCase::kAnsi;
  return std::nullopt;
}

}  // namespace morvento::xbase
