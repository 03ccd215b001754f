// Single-byte texts. Every text of the system (requests, answers, logs, table fields) is a
// byte string in Windows-1252; a few fixed texts of the business tables and menus are in the
// DOS code page 850. Source files are UTF-8, so a fixed text with an accent is written as
//
//     "inválida"_cp1252      // std::string_view over the Windows-1252 bytes: 'á' is 0xE1
//     "Pedido nº"_cp850      // the same in code page 850: 'º' is 0xA7
//
// The conversion runs at compile time; a character that the code page cannot hold is a
// compile error, so no fixed text can silently carry UTF-8 bytes.
#ifndef MORVENTO_XBASE_CORE_TEXT_H_
#define MORVENTO_XBASE_CORE_TEXT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvento::xbase {

namespace text_internal {

// Unicode code points of the Windows-1252 bytes 0x80..0x9F; 0 marks the five unused bytes.
inline constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Unicode code points of the code page 850 bytes 0x80..0xFF.
inline constexpr std::array<char32_t, 128> kCp850High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

enum class CodePage { kCp1252, kCp850 };

// Decodes one UTF-8 sequence starting at s[i]; advances i. Malformed input is a compile error
// when evaluated in a constant expression (the throw is not a constant expression).
constexpr char32_t DecodeUtf8(const char* s, std::size_t n, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  int extra = 0;
  char32_t cp = 0;
  if (b < 0x80) {
    cp = b;
  } else if ((b & 0xE0) == 0xC0) {
    cp = b & 0x1F;
    extra = 1;
  } else if ((b & 0xF0) == 0xE0) {
    cp = b & 0x0F;
    extra = 2;
  } else if ((b & 0xF8) == 0xF0) {
    cp = b & 0x07;
    extra = 3;
  } else {
    throw "malformed UTF-8 in a fixed text";
  }
  ++i;
  for (int k = 0; k < extra; ++k, ++i) {
    if (i >= n || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      throw "malformed UTF-8 in a fixed text";
    }
    cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  }
  return cp;
}

constexpr unsigned char EncodeCodePoint(char32_t cp, CodePage page) {
  if (cp < 0x80) return static_cast<unsigned char>(cp);
  if (page == CodePage::kCp1252) {
    if (cp >= 0xA0 && cp <= 0xFF) return static_cast<unsigned char>(cp);
    for (std::size_t k = 0; k < kCp1252High.size(); ++k) {
      if (kCp1252High[k] == cp && cp != 0) return static_cast<unsigned char>(0x80 + k);
    }
  } else {
    for (std::size_t k = 0; k < kCp850High.size(); ++k) {
      if (kCp850High[k] == cp) return static_cast<unsigned char>(0x80 + k);
    }
  }
  throw "character not in the code page of a fixed text";
}

template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  constexpr Utf8Literal(const char (&s)[N]) {  // NOLINT: implicit by design
    for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
  constexpr std::size_t size() const { return N - 1; }
};

template <Utf8Literal S>
constexpr std::size_t EncodedLength() {
  std::size_t count = 0;
  for (std::size_t i = 0; i < S.size(); ++count) DecodeUtf8(S.bytes, S.size(), i);
  return count;
}

template <Utf8Literal S, CodePage kPage>
struct Encoded {
  static constexpr std::size_t kLength = EncodedLength<S>();
  static constexpr std::array<char, kLength + 1> Make() {
    std::array<char, kLength + 1> out{};
    std::size_t i = 0;
    for (std::size_t k = 0; k < kLength; ++k) {
      out[k] = static_cast<char>(EncodeCodePoint(DecodeUtf8(S.bytes, S.size(), i), kPage));
    }
    return out;
  }
  static constexpr std::array<char, kLength + 1> kBytes = Make();
};

}  // namespace text_internal

template <text_internal::Utf8Literal S>
constexpr std::string_view operator""_cp1252() {
  using E = text_internal::Encoded<S, text_internal::CodePage::kCp1252>;
  return std::string_view(E::kBytes.data(), E::kLength);
}

template <text_internal::Utf8Literal S>
constexpr std::string_view operator""_cp850() {
  using E = text_internal::Encoded<S, text_internal::CodePage::kCp850>;
  return std::string_view(E::kBytes.data(), E::kLength);
}

// Run-time conversions between the two single-byte code pages. A byte with no counterpart
// becomes '?'. ASCII passes unchanged.
std::string Cp1252ToCp850(std::string_view cp1252);
std::string Cp850ToCp1252(std::string_view cp850);

// Windows-1252 bytes to UTF-8, for people's tools and diagnostics only.
std::string Cp1252ToUtf8(std::string_view cp1252);

// xBase text helpers over byte strings. Upper and Lower change ASCII letters only: they serve
// names (fields, aliases, tags, members), which are ASCII. UPPER() and LOWER() of expressions
// and index keys follow the installation's rule instead (letter_case.h).
std::string RTrim(std::string_view s);  // drops trailing blanks
std::string LTrim(std::string_view s);  // drops leading blanks
std::string AllTrim(std::string_view s);
std::string Upper(std::string_view s);
std::string Lower(std::string_view s);
std::string PadRight(std::string_view s, std::size_t width, char fill = ' ');  // cuts when longer
std::string PadLeft(std::string_view s, std::size_t width, char fill = ' ');   // cuts when longer
// Replaces every occurrence of `from` by `to` (nothing when `from` is empty).
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CORE_TEXT_H_
