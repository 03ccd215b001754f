/*
 * Turns decimal text into base-64 digit strings. LeadingNumber reads the leading decimal digits
 * into a 64-bit value, and Deci2Alfa then writes that value out by repeated division by 64.
 * SymAlfa maps a single value to its digit. For example, "  -130x" reads as 130; 130 % 64 = 2 and
 * 130 / 64 = 2, giving "22".
 */
#include "business/alpha_digits.h"

#include <cstdint>
#include <limits>

namespace morvento::business {

namespace {

// The index of a character is its value: 10 is 'A', 36 is 'a', 62 is '#' and 63 is '$'.
constexpr std::string_view kDigits =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz#$";
constexpr std::uint64_t kBase = 64;

// The integer the text starts with, after blanks and a sign; saturates rather than wraps.
std::uint64_t LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  std::uint64_t value = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const auto digit = static_cast<std::uint64_t>(text[i] - '0');
    // value * 10 + digit would pass the maximum exactly when value > (kMax - digit) / 10, so a run
    // of 25 nines returns kMax instead of wrapping.
    if (value > (kMax - digit) / 10) return kMax;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

std::string SymAlfa(int digit) {
  // Negative values and values of 64 or more give an empty string.
  if (digit < 0 || static_cast<std::size_t>(digit) >= kDigits.size()) return {};
  return std::string(1, kDigits[static_cast<std::size_t>(digit)]);
}

std::string Deci2Alfa(std::string_view number_text) {
  std::uint64_t value = LeadingNumber(number_text);
  // Text with no leading digits, such as "" or "abc", also reads as 0.
  if (value == 0) return "0";
  std::string out;
  // Each remainder is prepended, so the most significant digit ends up first: 4097 gives '1', then
  // 64 gives '0', then 1 gives '1', for "101".
  for (; value > 0; value /= kBase) out.insert(out.begin(), kDigits[value % kBase]);
  return out;
}

}  // namespace morvento::business
