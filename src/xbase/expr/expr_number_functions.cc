// The number functions of the standard library and the conversions between numbers and texts.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "xbase/core/number_format.h"
#include "xbase/expr/expr_arguments.h"
#include "xbase/expr/expr_error.h"
#include "xbase/expr/expr_standard_functions.h"
#include "xbase/expr/expr_value_text.h"

namespace morvento::xbase {

namespace {

using Args = std::span<const Value>;
using Shapes = std::span<const ArgShape>;

// The largest number of decimals ROUND works with; beyond it a double has no digits left.
constexpr std::int64_t kMaxRoundDecimals = 20;

// Gives argument i's value, converted by ClampedCount, only when the call site supplies it as a
// numeric constant. It is empty past the last argument, for a non-constant argument or for a
// constant of another kind. Shape functions use it to fix widths and decimals before evaluation.
std::optional<std::int64_t> Constant(Shapes args, std::size_t i) {
  if (i >= args.size() || !args[i].constant || !args[i].constant->is_numeric()) return {};
  return ClampedCount(args[i].constant->number());
}

Value Str(CallContext&, Args values) {
  Arguments a("STR", values);
  const Numeric& n = a.NumericAt(0);
  // The layout comes from the number's own width and decimals together with the optional width and
  // decimals arguments.
  return Value(StrText(n.value, StrLayout(n, a.OptionalCount(1), a.OptionalCount(2))));
}

Value StrZero(CallContext&, Args values) {
  Arguments a("STRZERO", values);
  const Numeric& n = a.NumericAt(0);
  // STRZERO uses the same layout as STR, and only the text built from it differs.
  return Value(StrZeroText(n.value, StrLayout(n, a.OptionalCount(1), a.OptionalCount(2))));
}

// STR(n[, w[, d]]) is as wide as its layout: a constant width, or the number's own.
ExprShape StrShape(Shapes args) {
  if (args[0].shape.type != 'N') return ExprShape::Character(-1);
  // The shape's width and decimals are clamped into -1..9999 to fit the int16 fields, keeping -1
  // as unknown.
  const Numeric size{0, static_cast<std::int16_t>(std::clamp(args[0].shape.width, -1, 9999)),
                     static_cast<std::int16_t>(std::clamp(args[0].shape.decimals, -1, 9999))};
  // The width is unknown only when a second argument exists and is not a constant at all. A
  // constant of another kind passes with an empty width.
  const bool width_unknown = args.size() > 1 && !Constant(args, 1) && !args[1].constant;
  if (width_unknown) return ExprShape::Character(-1);
  auto layout = StrLayout(size, Constant(args, 1), Constant(args, 2));
  // The layout width is clamped into 0..kMaxTextLength.
  return ExprShape::Character(
      static_cast<int>(std::clamp<std::int64_t>(layout.width, 0, kMaxTextLength)));
}

// VAL(text): the number at the start of the text, keeping the decimals it was written with.
Value Val(CallContext&, Args values) {
  Arguments a("VAL", values);
  const std::string& s = a.Text(0);
  std::int16_t decimals = 0;
  // Counts the digits right after the first point of the text, capped at 99: for "12.50abc" the
  // point is at 2, i stops at 5, and the decimals are 2.
  if (const std::size_t point = s.find('.'); point != std::string::npos) {
    std::size_t i = point + 1;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    decimals = static_cast<std::int16_t>(std::min<std::size_t>(i - point - 1, 99));
  }
  // The width is left unknown (-1).
  return Value(Numeric{ParseDecimal(s), -1, decimals});
}

Value TransformValue(CallContext& context, Args values) {
  Arguments a("TRANSFORM", values);
  // Without a picture an empty picture is passed.
  const std::string picture = a.Given(1) ? a.Text(1) : std::string();
  return Value(Transform(a.At(0), picture, context.resolver.settings().dates));
}

Value Round(CallContext&, Args values) {
  Arguments a("ROUND", values);
  const Numeric& n = a.NumericAt(0);
  const std::int64_t decimals =
      std::clamp<std::int64_t>(a.Count(1), -kMaxRoundDecimals, kMaxRoundDecimals);
  double rounded;
  if (decimals >= 0) {
    rounded = RoundHalfAway(n.value, static_cast<int>(decimals));
  } else {
    const double scale = std::pow(10.0, static_cast<double>(-decimals));
    rounded = RoundHalfAway(n.value / scale, 0) * scale;
  }
  return Value(
      Numeric{rounded, n.width, static_cast<std::int16_t>(std::max<std::int64_t>(decimals, 0))});
}

Value Int(CallContext&, Args values) {
  const Numeric& n = Arguments("INT", values).NumericAt(0);
  // INT truncates toward zero, so INT(-2.7) is -2. The width is kept and the decimals become 0.
  return Value(Numeric{std::trunc(n.value), n.width, 0});
}

Value Abs(CallContext&, Args values) {
  Numeric n = Arguments("ABS", values).NumericAt(0);
  n.value = std::fabs(n.value);
  return Value(n);
}

// MAX and MIN take two numbers or two dates.
template <bool kMax>
Value Extreme(CallContext&, Args values) {
  Arguments a(kMax ? "MAX" : "MIN", values);
  const Value& l = a.At(0);
  const Value& r = a.At(1);
  // Both arguments must be of one kind, either numbers or dates, or the call fails.
  if (l.type() != r.type() || !(l.is_numeric() || l.is_date())) a.Fail();
  const int order = CompareValues(l, r);
  // On a tie the left argument is returned.
  return (kMax ? order >= 0 : order <= 0) ? l : r;
}

// MOD(a, b): the remainder with the sign of the divisor (MOD(-1, 3) is 2); 0 for b = 0, as
// every division by zero.
Value Mod(CallContext&, Args values) {
  Arguments a("MOD", values);
  const double x = a.Number(0);
  const double y = a.Number(1);
  double r = y == 0 ? 0 : std::fmod(x, y);
  // MOD(-1, 3): fmod gives -1, whose sign differs from 3, so 3 is added to give 2. MOD(5, -3):
  // fmod gives 2, so -3 is added to give -1.
  if (r != 0 && (r < 0) != (y < 0)) r += y;
  // The result carries the larger decimals of the two arguments.
  const int decimals = std::max<int>({a.NumericAt(0).decimals, a.NumericAt(1).decimals, 0});
  return Value(Numeric{r, -1, static_cast<std::int16_t>(decimals)});
}

ExprShape SameNumber(Shapes args) {
  // Gives the first argument's shape when it is numeric, else an unknown shape.
  return args[0].shape.type == 'N' ? args[0].shape : ExprShape::Unknown();
}

}  // namespace

void RegisterNumberFunctions(FunctionTable& t) {
  t.Register("STR", 1, 3, Str, StrShape);
  t.Register("STRZERO", 1, 3, StrZero, StrShape);
  t.Register("VAL", 1, 1, Val, [](Shapes) { return ExprShape::Numeric(); });
  t.Register("TRANSFORM", 1, 2, TransformValue);
  t.Register("ROUND", 2, 2, Round, [](Shapes s) {
    // The decimals are fixed only when the count is a constant, clamped into 0..20; otherwise they
    // are unknown (-1).
    auto d = Constant(s, 1);
    return ExprShape::Numeric(s[0].shape.width,
                              d ? static_cast<int>(std::clamp<std::int64_t>(*d, 0, 20)) : -1);
  });
  // INT keeps the width of its argument and has no decimals.
  t.Register("INT", 1, 1, Int, [](Shapes s) { return ExprShape::Numeric(s[0].shape.width, 0); });
  t.Register("ABS", 1, 1, Abs, SameNumber);
  t.Register("MAX", 2, 2, Extreme<true>, SameNumber);
  t.Register("MIN", 2, 2, Extreme<false>, SameNumber);
  t.Register("MOD", 2, 2, Mod, [](Shapes) { return ExprShape::Numeric(); });
}

}  // namespace morvento::xbase
