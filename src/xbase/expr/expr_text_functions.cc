// The text functions of the standard library. Positions are 1-based; a position or count out
// of range never fails, it gives the part of the text that exists (SUBSTR past the end is "").
#include <algorithm>
#include <cstdint>

#include "xbase/core/letter_case.h"
#include "xbase/core/text.h"
#include "xbase/expr/expr_arguments.h"
#include "xbase/expr/expr_error.h"
#include "xbase/expr/expr_standard_functions.h"
#include "xbase/expr/expr_value_text.h"

namespace morvento::xbase {

namespace {

using Args = std::span<const Value>;
using Shapes = std::span<const ArgShape>;

// The constant value of argument `i` as a whole number, when it is a literal number.
std::optional<std::int64_t> ConstantCount(Shapes args, std::size_t i) {
  // Only a literal numeric argument counts, and its number goes through ClampedCount before a rule
  // sees it.
  if (i >= args.size() || !args[i].constant || !args[i].constant->is_numeric()) return {};
  return ClampedCount(args[i].constant->number());
}

// Used for UPPER, LOWER and the trims: the width of a text argument carries over; a non-text or
// unknown argument gives Unknown.
ExprShape SameTextWidth(Shapes args) {
  return args[0].shape.type == 'C' ? ExprShape::Character(args[0].shape.width)
                                   : ExprShape::Unknown();
}

// A text of the width given by the constant argument `i`.
ExprShape WidthFromArgument(Shapes args, std::size_t i) {
  // A constant is clamped to 0..kMaxTextLength, so LEFT(x, -3) has width 0. A computed count gives
  // a text of unknown width (-1).
  auto n = ConstantCount(args, i);
  return ExprShape::Character(n ? static_cast<int>(std::clamp<std::int64_t>(*n, 0, kMaxTextLength))
                                : -1);
}

// A negative count becomes 0, and a count past `high` becomes `high`.
std::size_t Clamp(std::int64_t n, std::size_t high) {
  return static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, static_cast<std::int64_t>(high)));
}

Value Substr(CallContext&, Args values) {
  Arguments a("SUBSTR", values);
  const std::string& s = a.Text(0);
  const std::int64_t size = static_cast<std::int64_t>(s.size());
  std::int64_t start = a.Count(1);
  // A negative start counts from the end; 0 is taken as 1.
  start =
      start < 0 ? std::max<std::int64_t>(size + start, 0) : std::max<std::int64_t>(start - 1, 0);
  // Example with s = "ABCDE" (size 5): start 2 becomes index 1, 0 becomes 0, -2 becomes 3 (the
  // last two bytes), and 6 becomes 5, which gives "".
  if (start >= size) return Value(std::string());
  // Without a count the rest of the text is taken. The count is clamped to the size and substr
  // stops at the end, so SUBSTR("ABCDE", 4, 10) is "DE".
  const std::int64_t count = a.OptionalCount(2).value_or(size);
  if (count <= 0) return Value(std::string());
  return Value(s.substr(static_cast<std::size_t>(start), Clamp(count, s.size())));
}

// A constant count sets the width directly. Otherwise a known text width and a constant start of 1
// or more give the bytes from start to the end: width 10 and start 4 give 7. A negative or
// computed start leaves the width unknown.
ExprShape SubstrShape(Shapes args) {
  if (auto count = ConstantCount(args, 2)) return WidthFromArgument(args, 2);
  auto start = ConstantCount(args, 1);
  if (args[0].shape.width >= 0 && start && *start >= 1) {
    return ExprShape::Character(
        static_cast<int>(std::max<std::int64_t>(args[0].shape.width - *start + 1, 0)));
  }
  return ExprShape::Character(-1);
}

Value Left(CallContext&, Args values) {
  Arguments a("LEFT", values);
  const std::string& s = a.Text(0);
  // A count past the end gives the whole text, and a negative one gives "".
  return Value(s.substr(0, Clamp(a.Count(1), s.size())));
}

Value Right(CallContext&, Args values) {
  Arguments a("RIGHT", values);
  const std::string& s = a.Text(0);
  const std::size_t n = Clamp(a.Count(1), s.size());
  // n is at most s.size(), so the start never underflows: RIGHT("ABC", 5) is "ABC".
  return Value(s.substr(s.size() - n));
}

Value Len(CallContext&, Args values) {
  Arguments a("LEN", values);
  // An array argument answers its element count; otherwise the byte length of the text argument is
  // returned.
  if (a.At(0).is_array()) return Value(Numeric{static_cast<double>(a.At(0).array().size()), -1, 0});
  return Value(Numeric{static_cast<double>(a.Text(0).size()), -1, 0});
}

Value Replicate(CallContext&, Args values) {
  Arguments a("REPLICATE", values);
  const std::string& s = a.Text(0);
  const std::size_t times = Clamp(a.Count(1), Arguments::kCountLimit);
  // An empty text or a zero count answers "" before any limit is checked.
  if (s.empty() || times == 0) return Value(std::string());
  // A count above kMaxTextLength is refused before the product s.size() * times is formed and
  // checked.
  if (times > kMaxTextLength) ThrowStringOverflow("REPLICATE");
  CheckTextLength(s.size() * times, "REPLICATE");
  std::string out;
  out.reserve(s.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += s;
  return Value(std::move(out));
}

Value Space(CallContext&, Args values) {
  Arguments a("SPACE", values);
  // A negative count gives "", and a count over the text limit is refused by CheckTextLength.
  const std::size_t n = Clamp(a.Count(0), Arguments::kCountLimit);
  CheckTextLength(n, "SPACE");
  return Value(std::string(n, ' '));
}

// PADL, PADR, PADC: the value's text cut or filled to `width`.
template <char kSide>
Value Pad(CallContext& context, Args values) {
  Arguments a(kSide == 'L' ? "PADL" : kSide == 'R' ? "PADR" : "PADC", values);
  // The first argument may be of any type: a number, date or logical is padded in its plain text
  // form, so PADL(12, 5) pads "12".
  const std::string text = PlainText(a.At(0), context.resolver.settings().dates);
  const std::size_t width = Clamp(a.Count(1), Arguments::kCountLimit);
  CheckTextLength(width, "PAD");
  const char fill = a.FillCharacter(2, ' ');
  if (kSide == 'L') return Value(PadLeft(text, width, fill));
  if (kSide == 'R') return Value(PadRight(text, width, fill));
  // PADC cuts a text longer than the width from the right and keeps its start.
  if (text.size() >= width) return Value(text.substr(0, width));
  // The odd fill goes to the right: "AB" in width 5 gets one fill on the left and two on the
  // right.
  const std::size_t left = (width - text.size()) / 2;
  return Value(std::string(left, fill) + text + std::string(width - text.size() - left, fill));
}

Value At(CallContext&, Args values) {
  Arguments a("AT", values);
  const std::string& needle = a.Text(0);
  const std::string& hay = a.Text(1);
  // An empty needle answers 0, not 1; a hit at index 0 answers 1.
  const std::size_t at = needle.empty() ? std::string::npos : hay.find(needle);
  return Value(Numeric{at == std::string::npos ? 0.0 : static_cast<double>(at + 1), -1, 0});
}

Value Rat(CallContext&, Args values) {
  Arguments a("RAT", values);
  const std::string& needle = a.Text(0);
  const std::string& hay = a.Text(1);
  // Gives the 1-based position of the last occurrence: RAT("A", "ABA") is 3.
  const std::size_t at = needle.empty() ? std::string::npos : hay.rfind(needle);
  return Value(Numeric{at == std::string::npos ? 0.0 : static_cast<double>(at + 1), -1, 0});
}

// STRTRAN(text, search, [replace], [first], [count]): replaces the occurrences of `search`
// from the `first`-th one on (1 when not given), at most `count` of them.
Value StrTran(CallContext&, Args values) {
  Arguments a("STRTRAN", values);
  const std::string& s = a.Text(0);
  const std::string& search = a.Text(1);
  // An omitted replacement deletes the occurrences.
  const std::string replace = a.Given(2) ? a.Text(2) : std::string();
  // A first below 1 is taken as 1. Count defaults to kCountLimit, so every occurrence up to that
  // limit is replaced.
  const std::int64_t first = std::max<std::int64_t>(a.OptionalCount(3).value_or(1), 1);
  const std::int64_t count = a.OptionalCount(4).value_or(Arguments::kCountLimit);
  // An empty search would match at every position, so the text comes back unchanged; the same
  // happens for a count of 0 or less.
  if (search.empty() || count <= 0) return Value(s);
  std::string out;
  std::int64_t seen = 0, replaced = 0;
  std::size_t pos = 0;
  for (std::size_t hit; (hit = s.find(search, pos)) != std::string::npos;) {
    out.append(s, pos, hit - pos);
    ++seen;
    // Occurrences before `first` and those after `count` replacements are copied back. With first
    // 2 and count 1, "a-a-a" with "a" replaced by "b" gives "a-b-a".
    if (seen >= first && replaced < count) {
      out += replace;
      ++replaced;
    } else {
      out += search;
    }
    // The check runs after each occurrence, so a growing result fails as soon as it passes the
    // limit.
    CheckTextLength(out.size(), "STRTRAN");
    // The search resumes after the match, so occurrences do not overlap: "aaa" holds one "aa".
    pos = hit + search.size();
  }
  // The tail after the last occurrence is kept unchanged.
  out.append(s, pos, std::string::npos);
  return Value(std::move(out));
}

// STUFF(text, start, delete, insert): `delete` bytes from `start` replaced by `insert`.
Value Stuff(CallContext&, Args values) {
  Arguments a("STUFF", values);
  const std::string& s = a.Text(0);
  // Count(1) - 1 turns the 1-based start into an index clamped to 0..size. A start of 0 or less
  // inserts at the front, and one past the end appends.
  const std::size_t start = Clamp(a.Count(1) - 1, s.size());
  // removed is clamped to the bytes after start, so start + removed stays within s.
  const std::size_t removed = Clamp(a.Count(2), s.size() - start);
  const std::string& insert = a.Text(3);
  // The final length is checked before the result is built.
  CheckTextLength(s.size() - removed + insert.size(), "STUFF");
  std::string out = s.substr(0, start);
  out += insert;
  out.append(s, start + removed, std::string::npos);
  return Value(std::move(out));
}

Value Chr(CallContext&, Args values) {
  Arguments a("CHR", values);
  // The code is reduced modulo 256 to a non-negative value: CHR(-1) gives byte 255 and CHR(256)
  // gives byte 0.
  const std::int64_t code = ((a.Count(0) % 256) + 256) % 256;
  return Value(std::string(1, static_cast<char>(code)));
}

Value Asc(CallContext&, Args values) {
  Arguments a("ASC", values);
  const std::string& s = a.Text(0);
  // The first byte is read as unsigned, so bytes above 127 answer 128..255; an empty text answers
  // 0.
  return Value(
      Numeric{s.empty() ? 0.0 : static_cast<double>(static_cast<unsigned char>(s[0])), -1, 0});
}

// Builds a one-argument function body from a text conversion; `name` is passed to Arguments for
// its argument errors.
template <std::string (*kConvert)(std::string_view)>
FunctionEntry::Body TextToText(const char* name) {
  return [name](CallContext&, Args values) {
    return Value(kConvert(Arguments(name, values).Text(0)));
  };
}

// Works as TextToText, but the letter-case rule is captured when the body is made, so the body
// keeps that rule.
template <std::string (*kConvert)(std::string_view, LetterCase)>
FunctionEntry::Body CaseChange(const char* name, LetterCase rule) {
  return [name, rule](CallContext&, Args values) {
    return Value(kConvert(Arguments(name, values).Text(0), rule));
  };
}

}  // namespace

void RegisterTextFunctions(FunctionTable& t) {
  // A whole number of unknown display width.
  const auto number = [](Shapes) { return ExprShape::Numeric(-1, 0); };
  // Installs ASCII UPPER and LOWER; MakeStandardFunctionTable replaces them afterwards with the
  // rule it is given.
  UseLetterCase(t, LetterCase::kAscii);
  // Trimmed texts keep the untrimmed width as their key size: an index pads them with blanks.
  t.Register("TRIM", 1, 1, TextToText<RTrim>("TRIM"), SameTextWidth);
  t.Register("RTRIM", 1, 1, TextToText<RTrim>("RTRIM"), SameTextWidth);
  t.Register("LTRIM", 1, 1, TextToText<LTrim>("LTRIM"), SameTextWidth);
  t.Register("ALLTRIM", 1, 1, TextToText<AllTrim>("ALLTRIM"), SameTextWidth);
  t.Register("SUBSTR", 2, 3, Substr, SubstrShape);
  t.Register("LEFT", 2, 2, Left, [](Shapes s) { return WidthFromArgument(s, 1); });
  t.Register("RIGHT", 2, 2, Right, [](Shapes s) { return WidthFromArgument(s, 1); });
  t.Register("LEN", 1, 1, Len, number);
  t.Register("SPACE", 1, 1, Space, [](Shapes s) { return WidthFromArgument(s, 0); });
  // REPLICATE, STRTRAN and STUFF have no shape rule, so an expression calling them gets the
  // Unknown shape.
  t.Register("REPLICATE", 2, 2, Replicate);
  t.Register("PADL", 2, 3, Pad<'L'>, [](Shapes s) { return WidthFromArgument(s, 1); });
  t.Register("PADR", 2, 3, Pad<'R'>, [](Shapes s) { return WidthFromArgument(s, 1); });
  t.Register("PADC", 2, 3, Pad<'C'>, [](Shapes s) { return WidthFromArgument(s, 1); });
  t.Register("AT", 2, 2, At, number);
  t.Register("RAT", 2, 2, Rat, number);
  t.Register("STRTRAN", 2, 5, StrTran);
  t.Register("STUFF", 4, 4, Stuff);
  t.Register("CHR", 1, 1, Chr, [](Shapes) { return ExprShape::Character(1); });
  t.Register("ASC", 1, 1, Asc, number);
}

void UseLetterCase(FunctionTable& t, LetterCase rule) {
  t.Register("UPPER", 1, 1, CaseChange<ToUpper>("UPPER", rule), SameTextWidth);
  t.Register("LOWER", 1, 1, CaseChange<ToLower>("LOWER", rule), SameTextWidth);
}

}  // namespace morvento::xbase
