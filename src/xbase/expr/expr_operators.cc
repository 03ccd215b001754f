/*
 * Implements the expression operators on run-time values and predicts their result shapes before
 * evaluation. ApplyBinary sends each BinaryOp to Add, Subtract, Arithmetic, Equal or Order, and
 * Negate handles unary minus. Numeric results get width -1 and decimals derived from the operands.
 * Date arithmetic goes through Julian day numbers that are checked against the calendar range.
 * Text comparisons follow the exact flag of ExprSettings, and BinaryShape mirrors the same kind
 * rules on shapes so the compiled tree knows a result's type without running it.
 */
#include "xbase/expr/expr_operators.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "xbase/core/text.h"
#include "xbase/expr/expr_error.h"

namespace morvento::xbase {

namespace {

// The calendar range a date may take: 1 January 1 to 31 December 9999, as Julian days.
constexpr std::int64_t kFirstJulian = 1721426;
constexpr std::int64_t kLastJulian = 5373484;

// Unknown decimals (negative) count as 0 when results combine the operands' decimals.
int Decimals(const Numeric& n) { return n.decimals < 0 ? 0 : n.decimals; }

Value Number(double value, int decimals) {
  // Width -1 leaves the width open. Decimals are capped at 99 so that sums such as the dl + dr of
  // a multiplication, which grow with every factor, still fit the int16 field.
  return Value(Numeric{value, -1, static_cast<std::int16_t>(std::min(decimals, 99))});
}

// `date` moved by `days` (fractions dropped); an empty date stays empty.
Date AddDays(Date date, double days, std::string_view operation) {
  if (date.empty()) return date;
  // The target is computed in double so a huge day count is range-checked before it is converted
  // to int64. trunc drops the fraction, so a date + 1.9 moves one day and a date - 0.5 does not
  // move. The negated test also rejects NaN.
  const double target = static_cast<double>(date.julian()) + std::trunc(days);
  if (!(target >= kFirstJulian && target <= kLastJulian)) ThrowDateOutOfRange(operation);
  return Date::FromJulian(static_cast<std::int64_t>(target));
}

Value Add(const Value& l, const Value& r) {
  if (l.is_numeric() && r.is_numeric()) {
    // Result decimals are the larger of the two, so 1.5 + 2.25 carries 2 decimals.
    return Number(l.number() + r.number(), std::max(Decimals(l.numeric()), Decimals(r.numeric())));
  }
  if (l.is_character() && r.is_character()) {
    // The combined length is checked before the joined string is built.
    CheckTextLength(l.text().size() + r.text().size(), "+");
    return Value(l.text() + r.text());
  }
  if (l.is_date() && r.is_numeric()) return Value(AddDays(l.date(), r.number(), "+"));
  if (l.is_numeric() && r.is_date()) return Value(AddDays(r.date(), l.number(), "+"));
  ThrowArgumentError("+", kExprPlus);
}

Value Subtract(const Value& l, const Value& r) {
  if (l.is_numeric() && r.is_numeric()) {
    return Number(l.number() - r.number(), std::max(Decimals(l.numeric()), Decimals(r.numeric())));
  }
  if (l.is_character() && r.is_character()) {
    // The result is as long as both texts together, so the same length check as for + applies.
    CheckTextLength(l.text().size() + r.text().size(), "-");
    const std::string& left = l.text();
    // With "ab  " - "cd", kept is 2 and the result is "ab" + "cd" + "  ". A left text that is all
    // blanks gives kept 0, so all its blanks move to the end.
    std::size_t kept = left.find_last_not_of(' ');
    kept = kept == std::string::npos ? 0 : kept + 1;
    std::string out = left.substr(0, kept);
    out += r.text();
    out.append(left.size() - kept, ' ');
    return Value(std::move(out));
  }
  // date - date is the number of days between the dates, with 0 decimals. A number minus a date
  // falls through to the error.
  if (l.is_date() && r.is_date()) return Number(static_cast<double>(l.date() - r.date()), 0);
  if (l.is_date() && r.is_numeric()) return Value(AddDays(l.date(), -r.number(), "-"));
  ThrowArgumentError("-", kExprMinus);
}

Value Arithmetic(BinaryOp op, const Value& l, const Value& r) {
  // Each operator reports its own error code, and kPower takes the last branch.
  const int code = op == BinaryOp::kMultiply ? kExprMultiply
                   : op == BinaryOp::kDivide ? kExprDivide
                   : op == BinaryOp::kModulo ? kExprModulo
                                             : kExprPower;
  if (!l.is_numeric() || !r.is_numeric()) ThrowArgumentError(Spelling(op), code);
  const double a = l.number();
  const double b = r.number();
  const int dl = Decimals(l.numeric());
  const int dr = Decimals(r.numeric());
  switch (op) {
    case BinaryOp::kMultiply:
      // Multiplication adds the decimals, so 1.5 * 2.25 carries 3. Division and power use the
      // fixed kDivisionDecimals, and a zero divisor gives 0 instead of an infinity.
      return Number(a * b, dl + dr);
    case BinaryOp::kDivide:
      return Number(b == 0 ? 0 : a / b, kDivisionDecimals);
    case BinaryOp::kModulo:
      return Number(b == 0 ? 0 : std::fmod(a, b), std::max(dl, dr));
    default:
      return Number(std::pow(a, b), kDivisionDecimals);
  }
}

// `=` and `==` between two values of any kinds.
bool Equal(const Value& l, const Value& r, bool exact_operator, const ExprSettings& settings) {
  // NIL against any other value is false rather than an error. Two NILs are equal.
  if (l.is_nil() || r.is_nil()) return l.is_nil() && r.is_nil();
  if (l.type() != r.type()) ThrowArgumentError(exact_operator ? "==" : "=", kExprEqual);
  if (l.is_character()) {
    if (exact_operator) return l.text() == r.text();
    // `==` always compares bytes with no padding, so "ab" == "ab " is false. `=` uses the prefix
    // rule when exact is off, and the blank-padded comparison of CompareTexts when it is on.
    return settings.exact ? CompareTexts(l.text(), r.text(), settings) == 0
                          : TextMatches(l.text(), r.text());
  }
  return ValuesEqual(l, r);
}

int Order(BinaryOp op, const Value& l, const Value& r, const ExprSettings& settings) {
  // Logical values are also ordered. NIL and mixed kinds raise the argument error under the
  // operator's own spelling.
  const bool comparable =
      l.type() == r.type() && (l.is_character() || l.is_numeric() || l.is_date() || l.is_logical());
  if (!comparable) ThrowArgumentError(Spelling(op), kExprLess);
  if (l.is_character()) return CompareTexts(l.text(), r.text(), settings);
  return CompareValues(l, r);
}

}  // namespace

std::string_view Spelling(BinaryOp op) {
  // The entries follow the order of the BinaryOp enumerators, and an index outside them gives "?".
  static constexpr std::string_view kSpellings[] = {"+",  "-",  "*", "/",  "%", "**", "=",
                                                    "==", "!=", "<", "<=", ">", ">=", "$"};
  const auto index = static_cast<std::size_t>(op);
  return index < std::size(kSpellings) ? kSpellings[index] : std::string_view("?");
}

// Relies on every comparison coming after kEqual in BinaryOp, so kContains also counts as a
// comparison.
bool IsComparison(BinaryOp op) { return op >= BinaryOp::kEqual; }

int CompareTexts(std::string_view left, std::string_view right, const ExprSettings& settings) {
  if (!settings.exact) return CompareText(left, right);
  const std::size_t n = std::max(left.size(), right.size());
  for (std::size_t i = 0; i < n; ++i) {
    // In exact mode the shorter text is read as padded with blanks: "ab" and "ab " are equal,
    // while "ab" against "ab!" compares a blank (32) with '!' (33) and gives -1. Bytes are
    // compared unsigned, so bytes above 127 sort after ASCII.
    const auto a = static_cast<unsigned char>(i < left.size() ? left[i] : ' ');
    const auto b = static_cast<unsigned char>(i < right.size() ? right[i] : ' ');
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

Value ApplyBinary(BinaryOp op, const Value& left, const Value& right,
                  const ExprSettings& settings) {
  switch (op) {
    case BinaryOp::kAdd:
      return Add(left, right);
    case BinaryOp::kSubtract:
      return Subtract(left, right);
    case BinaryOp::kMultiply:
    case BinaryOp::kDivide:
    case BinaryOp::kModulo:
    case BinaryOp::kPower:
      return Arithmetic(op, left, right);
    case BinaryOp::kEqual:
      return Value(Equal(left, right, false, settings));
    case BinaryOp::kExactEqual:
      return Value(Equal(left, right, true, settings));
    case BinaryOp::kNotEqual:
      // `!=` negates the non-exact `=`, so it follows the same prefix or exact-mode rule.
      return Value(!Equal(left, right, false, settings));
    case BinaryOp::kLess:
      return Value(Order(op, left, right, settings) < 0);
    case BinaryOp::kLessEqual:
      return Value(Order(op, left, right, settings) <= 0);
    case BinaryOp::kGreater:
      return Value(Order(op, left, right, settings) > 0);
    case BinaryOp::kGreaterEqual:
      return Value(Order(op, left, right, settings) >= 0);
    case BinaryOp::kContains:
      if (!left.is_character() || !right.is_character()) ThrowArgumentError("$", kExprContains);
      // An empty left text is never contained, so "" $ "abc" is false.
      return Value(!left.text().empty() && right.text().find(left.text()) != std::string::npos);
  }
  ThrowArgumentError(Spelling(op), kExprPlus);
}

Value Negate(const Value& operand) {
  // Only numbers can be negated. Width and decimals are kept, and only the sign changes.
  if (!operand.is_numeric()) ThrowArgumentError("-", kExprNegate);
  Numeric n = operand.numeric();
  n.value = -n.value;
  return Value(n);
}

ExprShape BinaryShape(BinaryOp op, const ExprShape& left, const ExprShape& right) {
  // A comparison is always logical, even when its operand shapes are unknown.
  if (IsComparison(op)) return ExprShape::Logical();
  if (!left.known() || !right.known()) return ExprShape::Unknown();
  // Joined texts are as wide as both together, or unknown (-1) when either width is unknown.
  const auto sum_width = [&] {
    return left.width < 0 || right.width < 0 ? -1 : left.width + right.width;
  };
  const int decimals = std::max(std::max(left.decimals, right.decimals), 0);
  switch (op) {
    case BinaryOp::kAdd:
      if (left.type == 'C' && right.type == 'C') return ExprShape::Character(sum_width());
      if ((left.type == 'D' && right.type == 'N') || (left.type == 'N' && right.type == 'D')) {
        return ExprShape::Date();
      }
      break;
    case BinaryOp::kSubtract:
      if (left.type == 'C' && right.type == 'C') return ExprShape::Character(sum_width());
      // date - date gives days with 0 decimals, matching Subtract.
      if (left.type == 'D' && right.type == 'D') return ExprShape::Numeric(-1, 0);
      if (left.type == 'D' && right.type == 'N') return ExprShape::Date();
      break;
    case BinaryOp::kMultiply:
      if (left.type == 'N' && right.type == 'N') {
        return ExprShape::Numeric(-1, std::max(left.decimals, 0) + std::max(right.decimals, 0));
      }
      return ExprShape::Unknown();
    case BinaryOp::kDivide:
    case BinaryOp::kPower:
      return left.type == 'N' && right.type == 'N' ? ExprShape::Numeric(-1, kDivisionDecimals)
                                                   : ExprShape::Unknown();
    default:
      break;
  }
  // Modulo, and +/- on two numbers, end here with the larger decimals. Any other mix of kinds has
  // an unknown shape.
  if (left.type == 'N' && right.type == 'N') return ExprShape::Numeric(-1, decimals);
  return ExprShape::Unknown();
}

}  // namespace morvento::xbase
