#include "json/json_text.h"

#include <algorithm>
#include <cmath>

#include "xbase/core/number_format.h"
#include "xbase/core/text.h"

namespace morvento::json {

std::string JsonFormat(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '"') {
      out += "\\\"";
    } else if (byte >= 0x20) {
      out.push_back(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\u00";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}

std::string JsonNumber(double value, int width, int decimals) {
  // Digits are kept for magnitudes below this; wider numbers only ever meant "does not fit".
  constexpr double kWidestDigits = 1e35;
  if (!std::isfinite(value) || std::fabs(value) >= kWidestDigits) return "null";
  std::string text = xbase::FormatNumberTrimmed(value, width, decimals);
  if (!text.empty() && text.front() == '*') {
    // 35 digits and one more from rounding up, a sign, a point and the decimals.
    const int widest = 38 + std::max(decimals, 0);
    text = xbase::FormatNumberTrimmed(value, widest, decimals);
  }
  return text;
}

xbase::Date JsonToDate(std::string_view text) {
  const std::string compact = xbase::ReplaceAll(text.substr(0, 10), "-", "");
  if (compact.size() != 8) return xbase::Date();
  return xbase::Stod(compact);
}

}  // namespace morvento::json
