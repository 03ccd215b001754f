/*
 * Turns doubles into the text of PDF operands, either in a fixed picture of width and decimals or
 * in a shortest plain decimal form.
 */
#include "documents/pdf/pdf_number.h"

#include <cmath>
#include <cstdio>

#include "xbase/core/number_format.h"

namespace morvento::documents::pdf {

namespace {
constexpr int kPlainDecimals = 4;
constexpr int kWidestField = 30;
}  // namespace

std::string FormatPicture(double value, NumberPicture picture) {
  std::string text = xbase::FormatNumberTrimmed(value, picture.width, picture.decimals);
  // A leading asterisk means the value overflowed the picture's width, so it is formatted again in
  // a 30-wide field.
  if (!text.empty() && text.front() == '*') {
    text = xbase::FormatNumberTrimmed(value, kWidestField, picture.decimals);
  }
  return text;
}

std::string PlainNumber(double value) {
  if (!std::isfinite(value)) return "0";
  const double rounded = xbase::RoundHalfAway(value, kPlainDecimals);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", kPlainDecimals, rounded);
  std::string text = buffer;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  return text;
}

}  // namespace morvento::documents::pdf
