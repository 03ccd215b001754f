/*
 * Encodes bytes to Base64 with "=" fill, decodes it back, and builds the zero-separated
 * user-and-password message. Encoding packs three bytes into a 24-bit value and emits four 6-bit
 * digits; decoding reverses this four characters at a time through DigitOf.
 */
#include "sql/base64.h"

#include <cstdint>

namespace morvento::sql {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Position of c in the alphabet, 64 for the fill character, -1 for anything else.
int DigitOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  if (c == '=') return 64;
  return -1;
}

}  // namespace

std::string HbBase64(std::string_view bytes, std::size_t count) {
  if (count > bytes.size()) count = bytes.size();
  std::string out;
  out.reserve((count + 2) / 3 * 4);
  std::size_t i = 0;
  auto byte = [&](std::size_t k) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[k]));
  };
  // Full groups: with bytes 'M', 'a', 'n' the value is 0x4D616E, giving digits 19, 22, 5, 46, that
  // is "TWFu".
  for (; i + 3 <= count; i += 3) {
    std::uint32_t v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 0x3F]);
    out.push_back(kAlphabet[(v >> 6) & 0x3F]);
    out.push_back(kAlphabet[v & 0x3F]);
  }
  // One leftover byte yields two digits and "=="; two leftover bytes yield three digits and "=";
  // the missing low bits are zero.
  if (count - i == 1) {
    std::uint32_t v = byte(i) << 16;
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 0x3F]);
    out.append("==");
  } else if (count - i == 2) {
    std::uint32_t v = byte(i) << 16 | byte(i + 1) << 8;
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 0x3F]);
    out.push_back(kAlphabet[(v >> 6) & 0x3F]);
    out.push_back('=');
  }
  return out;
}

std::string HbBase64Decode(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (c != '\n' && c != '\r' && c != '\t' && c != ' ') clean.push_back(c);
  }
  // Whitespace is dropped before this check, so "TW Fu" still decodes as one group.
  if (clean.size() % 4 != 0) return std::string();
  std::string out;
  out.reserve(clean.size() / 4 * 3);
  for (std::size_t g = 0; g < clean.size(); g += 4) {
    std::uint32_t value = 0;
    int output_count = 3;
    for (std::size_t k = 0; k < 4; ++k) {
      int digit = DigitOf(clean[g + k]);
      if (digit < 0) return std::string();
      // A fill character counts as digit 0 and removes one output byte, so "TQ==" yields only its
      // first byte, 'M'.
      if (digit == 64) {
        digit = 0;
        --output_count;
      }
      value = value * 64 + static_cast<std::uint32_t>(digit);
    }
    for (int k = 0; k < output_count; ++k) {
      // Bytes are taken from the top of the 24-bit value, with shifts 16, 8 and 0.
      out.push_back(static_cast<char>((value >> (16 - 8 * k)) & 0xFF));
    }
  }
  return out;
}

std::string BuildUserPassString(std::string_view user, std::string_view password) {
  std::string out;
  out.reserve(user.size() + password.size() + 2);
  // For user u and password p the result is zero byte, u, zero byte, p; no zero byte follows the
  // password.
  out.push_back('\0');
  out.append(user);
  out.push_back('\0');
  out.append(password);
  return out;
}

}  // namespace morvento::sql
