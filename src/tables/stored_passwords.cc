/*
 * Converts the business system's stored password forms: six characters from 18 decimal digits, and
 * a reversible hexadecimal scramble whose factor comes from the key.
 */
#include "tables/stored_passwords.h"

#include <cstdio>

namespace morvento::tables {

namespace {

constexpr int kMarkerBase = 60;  // marker character = factor + 60

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string ArmaClave(std::string_view digits) {
  std::string out;
  for (std::size_t i = 0; i < 6; ++i) {
    // Three digits read as a number, as VAL reads them: a non-digit ends the number.
    int n = 0;
    // Groups are read at offsets 0, 3, 6 and so on. Digits beyond 18 are ignored, and a short
    // input leaves the later groups at zero.
    for (std::size_t k = 3 * i; k < 3 * i + 3 && k < digits.size(); ++k) {
      char c = digits[k];
      if (c < '0' || c > '9') break;
      n = n * 10 + (c - '0');
    }
    // For example, "504" gives 504 / 7 - 23 = 49. An empty group gives -23, stored as the byte
    // 233.
    int code = n / 7 - 23;
    out.push_back(static_cast<char>(static_cast<unsigned char>(code)));
  }
  return out;
}

std::string Encriptar(std::string_view clear, std::string_view key) {
  int sum = 0;
  for (char c : key) sum += static_cast<unsigned char>(c);
  // A key whose codes sum to 100 gives 100 % 11 + 11 = 12 and the marker character 72.
  const int factor = sum % 11 + 11;
  std::string out(1, static_cast<char>(factor + kMarkerBase));
  for (char c : clear) {
    char buf[16];
    // With factor 12, code 65 gives 780, written as "30C".
    std::snprintf(buf, sizeof buf, "%03X", static_cast<unsigned char>(c) * factor);
    out.append(buf);
  }
  return out;
}

std::string Decriptar(std::string_view scrambled) {
  if (scrambled.empty()) return std::string();
  const int factor = static_cast<unsigned char>(scrambled[0]) - kMarkerBase;
  // A marker at or below code 60 gives a factor of zero or less, which cannot divide, so the text
  // counts as damaged.
  if (factor <= 0) return std::string();
  std::string out;
  for (std::size_t i = 1; i < scrambled.size(); i += 3) {
    int v = 0;
    for (std::size_t k = i; k < i + 3; ++k) {
      // A short last group reads as far as it goes; a non-hexadecimal digit is damage.
      if (k >= scrambled.size()) break;
      int d = HexDigit(scrambled[k]);
      if (d < 0) return std::string();
      v = v * 16 + d;
    }
    // Continuing the example, "30C" is 780 and 780 / 12 = 65. Integer division drops any
    // remainder.
    int code = v / factor;
    if (code <= 0) return std::string();
    out.push_back(static_cast<char>(static_cast<unsigned char>(code)));
  }
  return out;
}

}  // namespace morvento::tables
