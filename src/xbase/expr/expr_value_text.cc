/*
 * Turns values into display text: STR-style number layouts, STRZERO, the plain text of a value,
 * and TRANSFORM with a picture. ReadPicture splits a picture into function flags and a template.
 * TextByTemplate or NumberByTemplate then fills that template, and StrText with FormatNumber
 * formats every number underneath. StrText checks the width against the text limit before it
 * formats.
 */
#include "xbase/expr/expr_value_text.h"

#include <algorithm>
#include <cstdint>

#include "xbase/core/number_format.h"
#include "xbase/core/text.h"
#include "xbase/expr/expr_error.h"

namespace morvento::xbase {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNumberSlot(char c) { return c == '9' || c == '#'; }
// Each character listed here takes one byte of the text in a template; any other character is
// copied out as it stands.
bool IsTextSlot(char c) { return std::string_view("9#ANXLY*$!").find(c) != std::string_view::npos; }

struct Picture {
  bool upper = false;
  bool european = false;
  bool zero_blank = false;
  bool left_aligned = false;
  std::string_view layout;  // the template
};

// A picture starting with '@' holds function letters up to the first blank and the template after
// it; without a blank there is no template. Example: "@Z 999.99" sets zero_blank and leaves the
// template "999.99".
Picture ReadPicture(std::string_view picture) {
  Picture p;
  if (picture.empty() || picture[0] != '@') {
    p.layout = picture;
    return p;
  }
  const std::size_t blank = picture.find(' ');
  const std::string_view functions =
      picture.substr(1, blank == picture.npos ? picture.npos : blank - 1);
  p.layout = blank == picture.npos ? std::string_view() : picture.substr(blank + 1);
  for (char c : functions) {
    switch (c) {
      case '!':
        p.upper = true;
        break;
      case 'E':
      case 'e':
        p.european = true;
        break;
      case 'Z':
      case 'z':
        p.zero_blank = true;
        break;
      case 'B':
      case 'b':
        p.left_aligned = true;
        break;
      default:
        break;  // other picture functions are display-only and ignored
    }
  }
  return p;
}

std::string TextByTemplate(std::string_view text, std::string_view layout) {
  std::string out;
  out.reserve(layout.size());
  std::size_t next = 0;
  for (char slot : layout) {
    if (!IsTextSlot(slot)) {
      out.push_back(slot);
      continue;
    }
    // Slots past the end of the text get blanks, and text beyond the last slot is dropped.
    char c = next < text.size() ? text[next++] : ' ';
    // '!' upper-cases ASCII letters only.
    if (slot == '!' && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    out.push_back(c);
  }
  return out;
}

// The digits of the number fill the digit slots and the point of the template from the left;
// a group separator stays only between two digits. Only the first point of a template is the
// decimal point; any later one is written as it stands.
std::string NumberByTemplate(double value, std::string_view layout) {
  // Example: "99,999.99" has seven digit slots, two of them after the point, so the number is
  // formatted to width 8 with 2 decimals.
  const std::size_t point = layout.find('.');
  std::int64_t slots = 0;
  std::int64_t decimals = 0;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    if (!IsNumberSlot(layout[i])) continue;
    ++slots;
    if (point != layout.npos && i > point) ++decimals;
  }
  const std::int64_t width = slots + (point != layout.npos ? 1 : 0);
  const std::string digits = StrText(value, NumberLayout{width, decimals});
  // A '*' from StrText means the number does not fit; then every slot, the point and every
  // separator show '*'.
  const bool overflow = digits.find('*') != std::string::npos;
  std::string out;
  out.reserve(layout.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const char slot = layout[i];
    // The point takes the next character of digits; this lines up with the decimal point because
    // the width counts the point as one character.
    if (IsNumberSlot(slot) || i == point) {
      out.push_back(overflow || next >= digits.size() ? '*' : digits[next++]);
    } else if (slot == ',') {
      // A separator is kept only after a written digit. After a leading '-', the sign moves right
      // onto the separator's place, so no blank sits between sign and digits. Otherwise it becomes
      // a blank.
      if (overflow || (!out.empty() && IsDigit(out.back()))) {
        out.push_back(overflow ? '*' : ',');
      } else if (!out.empty() && out.back() == '-') {
        out.back() = ' ';
        out.push_back('-');
      } else {
        out.push_back(' ');
      }
    } else {
      out.push_back(slot);
    }
  }
  return out;
}

std::string TransformNumber(const Numeric& n, const Picture& p) {
  std::string out = p.layout.empty() ? StrText(n.value, StrLayout(n, {}, {}))
                                     : NumberByTemplate(n.value, p.layout);
  // @Z blanks a zero completely but keeps the formatted width.
  if (p.zero_blank && n.value == 0) return std::string(out.size(), ' ');
  // @B moves the text to the left and pads on the right to the same width.
  if (p.left_aligned) out = PadRight(LTrim(out), out.size());
  if (p.european) {
    // @E swaps point and comma after formatting, so "1,234.50" becomes "1.234,50".
    for (char& c : out) c = c == '.' ? ',' : c == ',' ? '.' : c;
  }
  return out;
}

}  // namespace

// A given width takes the given decimals, or 0. Otherwise decimals come from the argument or from
// the value. The value's own width is kept only when no decimals were asked for; else the width is
// kDefaultNumberWidth plus the decimals plus one for the point. Decimals end up clamped to
// 0..width.
NumberLayout StrLayout(const Numeric& n, std::optional<std::int64_t> width,
                       std::optional<std::int64_t> decimals) {
  NumberLayout layout;
  if (width) {
    layout.width = *width;
    layout.decimals = decimals.value_or(0);
  } else {
    layout.decimals = decimals ? *decimals : std::max<std::int64_t>(n.decimals, 0);
    layout.width = n.width >= 0 && !decimals
                       ? n.width
                       : kDefaultNumberWidth + (layout.decimals > 0 ? layout.decimals + 1 : 0);
  }
  layout.decimals =
      std::clamp<std::int64_t>(layout.decimals, 0, std::max<std::int64_t>(layout.width, 0));
  return layout;
}

std::string StrText(double value, NumberLayout layout) {
  // A width of 0 or less gives an empty text.
  if (layout.width <= 0) return std::string();
  CheckTextLength(static_cast<std::size_t>(layout.width), "STR");
  return FormatNumber(value, static_cast<int>(layout.width), static_cast<int>(layout.decimals));
}

// Blanks become leading zeros and the sign moves in front: "   -12" becomes "-00012". Empty or
// starred texts are returned unchanged.
std::string StrZeroText(double value, NumberLayout layout) {
  std::string text = StrText(value, layout);
  if (text.empty() || text.find('*') != std::string::npos) return text;
  const bool negative = text.find('-') != std::string::npos;
  std::string body;
  for (char c : text) {
    if (c != ' ' && c != '-') body.push_back(c);
  }
  const std::size_t zeros = text.size() - body.size() - (negative ? 1 : 0);
  return (negative ? "-" : "") + std::string(zeros, '0') + body;
}

// Numbers lose their leading blanks, logicals read as T or F, and types not listed give "".
std::string PlainText(const Value& value, const DateSettings& dates) {
  switch (value.type()) {
    case Value::Type::kCharacter:
      return value.text();
    case Value::Type::kNumeric:
      return LTrim(StrText(value.number(), StrLayout(value.numeric(), {}, {})));
    case Value::Type::kDate:
      return Dtoc(value.date(), dates);
    case Value::Type::kLogical:
      return value.logical() ? "T" : "F";
    default:
      return std::string();
  }
}

std::string Transform(const Value& value, std::string_view picture, const DateSettings& dates) {
  const Picture p = ReadPicture(picture);
  switch (value.type()) {
    case Value::Type::kCharacter: {
      std::string out = p.layout.empty() ? value.text() : TextByTemplate(value.text(), p.layout);
      // @! upper-cases after the template has been applied.
      return p.upper ? Upper(out) : out;
    }
    case Value::Type::kNumeric:
      return TransformNumber(value.numeric(), p);
    case Value::Type::kLogical: {
      // A template beginning with Y shows a logical as Y or N; otherwise it shows T or F.
      const bool yes_no = !p.layout.empty() && (p.layout[0] == 'Y' || p.layout[0] == 'y');
      return value.logical() ? (yes_no ? "Y" : "T") : (yes_no ? "N" : "F");
    }
    default:
      // Dates and the other types ignore the picture and use their plain text.
      return PlainText(value, dates);
  }
}

}  // namespace morvento::xbase
