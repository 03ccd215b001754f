/*
 * Converts single-byte text between Windows-1252, code page 850 and UTF-8 at run time, and
 * provides the blank-trimming, ASCII case and padding helpers. Each conversion first maps a byte
 * to its Unicode code point, then searches the target page's table in text.h for that code point.
 */
#include "xbase/core/text.h"

namespace morvento::xbase {

namespace {

// Bytes below 0x80 and from 0xA0 up are their own code points, so only 0x80..0x9F go through the
// table; its five unused bytes come back as 0.
char32_t Cp1252CodePoint(unsigned char b) {
  if (b < 0x80 || b >= 0xA0) return b;
  return text_internal::kCp1252High[b - 0x80];
}

// In code page 850 the whole upper half differs from Unicode, so every byte from 0x80 up is looked
// up.
char32_t Cp850CodePoint(unsigned char b) {
  if (b < 0x80) return b;
  return text_internal::kCp850High[b - 0x80];
}

// Finds the byte of `cp` in a code page; '?' when it has none.
char EncodeOrQuestionMark(char32_t cp, text_internal::CodePage page) {
  if (cp < 0x80) return static_cast<char>(cp);
  if (page == text_internal::CodePage::kCp1252) {
    // The zero entries of the table can never match below, because cp is at least 0x80 by this
    // point.
    if (cp >= 0xA0 && cp <= 0xFF) return static_cast<char>(cp);
    for (std::size_t k = 0; k < text_internal::kCp1252High.size(); ++k) {
      if (text_internal::kCp1252High[k] == cp) return static_cast<char>(0x80 + k);
    }
  } else {
    for (std::size_t k = 0; k < text_internal::kCp850High.size(); ++k) {
      if (text_internal::kCp850High[k] == cp) return static_cast<char>(0x80 + k);
    }
  }
  return '?';
}

// Only the space counts as blank: tabs and line ends are kept by the trims.
bool IsBlank(char c) { return c == ' '; }

}  // namespace

std::string Cp1252ToCp850(std::string_view cp1252) {
  std::string out;
  out.reserve(cp1252.size());
  for (char c : cp1252) {
    char32_t cp = Cp1252CodePoint(static_cast<unsigned char>(c));
    // An unused Windows-1252 byte has no code point, so it becomes '?' without a lookup.
    out.push_back(cp == 0 ? '?' : EncodeOrQuestionMark(cp, text_internal::CodePage::kCp850));
  }
  return out;
}

std::string Cp850ToCp1252(std::string_view cp850) {
  std::string out;
  out.reserve(cp850.size());
  for (char c : cp850) {
    out.push_back(EncodeOrQuestionMark(Cp850CodePoint(static_cast<unsigned char>(c)),
                                       text_internal::CodePage::kCp1252));
  }
  return out;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
  std::string out;
  out.reserve(cp1252.size());
  for (char c : cp1252) {
    char32_t cp = Cp1252CodePoint(static_cast<unsigned char>(c));
    // U+FFFD is the Unicode replacement character, so the output stays valid UTF-8.
    if (cp == 0) cp = 0xFFFD;
    // Every code point reached here fits in 16 bits, so one to three bytes suffice; 0xE1 gives
    // 0xC3 0xA1.
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::string RTrim(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0 && IsBlank(s[end - 1])) --end;
  return std::string(s.substr(0, end));
}

std::string LTrim(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size() && IsBlank(s[begin])) ++begin;
  return std::string(s.substr(begin));
}

std::string AllTrim(std::string_view s) { return LTrim(RTrim(s)); }

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string PadRight(std::string_view s, std::size_t width, char fill) {
  // Cut to width first, then filled on the right: PadRight("abcd", 2) gives "ab", PadRight("ab",
  // 4, '.') gives "ab..".
  std::string out(s.substr(0, width));
  out.resize(width, fill);
  return out;
}

std::string PadLeft(std::string_view s, std::size_t width, char fill) {
  // A longer text keeps its leftmost characters: PadLeft("12345", 3) gives "123", PadLeft("7", 3,
  // '0') gives "007".
  if (s.size() >= width) return std::string(s.substr(0, width));
  return std::string(width - s.size(), fill) + std::string(s);
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  // An empty pattern would match at every position without advancing.
  if (from.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (true) {
    std::size_t hit = s.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(s.substr(pos, hit - pos));
    out.append(to);
    // The search resumes after the match, so matches never overlap and inserted text is not
    // searched again: ReplaceAll("aaa", "aa", "b") gives "ba".
    pos = hit + from.size();
  }
  out.append(s.substr(pos));
  return out;
}

}  // namespace morvento::xbase
