/*
 * Formats doubles into fixed-width decimal fields and rounds them half away from zero, doing both
 * on decimal text rather than by binary arithmetic. RoundedDigits turns the magnitude into its
 * shortest round-trip decimal form and rounds that string. Format adds the sign, the separator and
 * left padding, or fills the field with asterisks when the value does not fit or is not finite.
 * RoundHalfAway parses the rounded digits back into a double, and ParseDecimal reads a leading
 * decimal number from text.
 */
#include "xbase/core/number_format.h"

#include <charconv>
#include <cmath>
#include <string>

namespace morvento::xbase {

namespace {

// The decimal digits of |value| rounded half away from zero at `decimals` decimals, as the
// integer digits and the fraction digits. Works on the shortest round-trip decimal form of the
// value so that the rounding sees the number the user typed.
struct DecimalDigits {
  std::string integer;   // at least "0"
  std::string fraction;  // exactly `decimals` digits
};

DecimalDigits RoundedDigits(double value, int decimals) {
  std::string text;
  if (std::fabs(value) >= 1e35) {
    // Wider than any field: only the fact that it does not fit matters.
    text = "1" + std::string(36, '0');
  } else {
    char buf[64];
    // Without a precision, std::to_chars in fixed format writes the shortest digits that read back
    // to the same double. So 2.675 appears as "2.675" rather than its longer binary expansion.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    text = res.ec == std::errc() ? std::string(buf, res.ptr) : std::string("0");
  }
  std::size_t point = text.find('.');
  std::string integer = point == std::string::npos ? text : text.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  const std::size_t keep = static_cast<std::size_t>(decimals < 0 ? 0 : decimals);
  // Example: 2.675 at 2 decimals has fraction "675". The digit at index 2 is '5', so it rounds up:
  // "267" becomes "268", giving integer "2" and fraction "68".
  bool round_up = fraction.size() > keep && fraction[keep] >= '5';
  fraction.resize(keep, '0');
  if (round_up) {
    std::string digits = integer + fraction;
    int i = static_cast<int>(digits.size()) - 1;
    // The carry runs on into the integer digits. For 9.995 at 2 decimals, "999" becomes "000" and
    // a leading '1' is added, giving "10" and "00". With keep 0 the fraction is empty.
    for (; i >= 0; --i) {
      if (digits[i] == '9') {
        digits[i] = '0';
      } else {
        ++digits[i];
        break;
      }
    }
    if (i < 0) digits.insert(digits.begin(), '1');
    integer = digits.substr(0, digits.size() - keep);
    fraction = digits.substr(digits.size() - keep);
  }
  if (integer.empty()) integer = "0";
  return DecimalDigits{integer, fraction};
}

bool AllZero(const DecimalDigits& d) {
  for (char c : d.integer)
    if (c != '0') return false;
  for (char c : d.fraction)
    if (c != '0') return false;
  return true;
}

std::string Format(double value, int width, int decimals, char separator) {
  // A non-positive width gives an empty field rather than asterisks.
  if (width <= 0) return std::string();
  if (!std::isfinite(value)) return std::string(static_cast<std::size_t>(width), '*');
  DecimalDigits d = RoundedDigits(value, decimals);
  std::string text;
  // The sign is dropped when rounding leaves only zeros, so -0.001 at 2 decimals prints as 0.00.
  if (value < 0 && !AllZero(d)) text.push_back('-');
  text += d.integer;
  if (decimals > 0) {
    text.push_back(separator);
    text += d.fraction;
  }
  const auto w = static_cast<std::size_t>(width);
  // Example: -3.5 at width 5 with 1 decimal is "-3.5", padded to " -3.5"; at width 3 it becomes
  // "***".
  if (text.size() > w) return std::string(w, '*');
  return std::string(w - text.size(), ' ') + text;
}

std::string TrimLeadingBlanks(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

}  // namespace

double RoundHalfAway(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  DecimalDigits d = RoundedDigits(value, decimals);
  std::string text = d.integer;
  if (!d.fraction.empty()) text += "." + d.fraction;
  double out = 0;
  std::from_chars(text.data(), text.data() + text.size(), out);
  return value < 0 ? -out : out;
}

std::string FormatNumber(double value, int width, int decimals) {
  return Format(value, width, decimals, '.');
}

std::string FormatNumberTrimmed(double value, int width, int decimals) {
  return TrimLeadingBlanks(Format(value, width, decimals, '.'));
}

std::string FormatNumberComma(double value, int width, int decimals) {
  return TrimLeadingBlanks(Format(value, width, decimals, ','));
}

// Reading stops at the first character outside a sign, digits and one point. So "  -12.50abc"
// gives -12.5, and text without digits gives 0.
double ParseDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::size_t start = i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return 0.0;
  std::string number(text.substr(start, i - start));
  // std::from_chars does not accept a leading plus, so it is removed first.
  if (number[0] == '+') number.erase(0, 1);
  if (number.back() == '.') number.pop_back();
  double out = 0;
  std::from_chars(number.data(), number.data() + number.size(), out);
  return out;
}

}  // namespace morvento::xbase
