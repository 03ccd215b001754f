/*
 * Turns a library function's arguments into typed values. Each reader fetches its value by
 * position through At, which gives a shared NIL past the end, checks the value's kind, and
 * otherwise raises an argument error naming the function through Fail. Counts go through
 * ClampedCount, so any double, however large or NaN, becomes a bounded integer before any integer
 * conversion. OptionalCount and FillCharacter first test Given, so a missing or NIL argument gives
 * their fallback instead of an error.
 */
#include "xbase/expr/expr_arguments.h"

#include <cmath>
#include <cstdint>

#include "xbase/expr/expr_error.h"

namespace morvento::xbase {

namespace {

// One static NIL shared by every Arguments object, so At can return a reference for an index past
// the end without creating a value.
const Value kNil;

}  // namespace

std::int64_t ClampedCount(double value) {
  if (std::isnan(value)) return 0;
  const double limit = static_cast<double>(Arguments::kCountLimit);
  // Compared as doubles before the cast, because converting a double outside the int64 range is
  // undefined; 1E300 gives 2^40 and -1E300 gives -2^40.
  if (value > limit) return Arguments::kCountLimit;
  if (value < -limit) return -Arguments::kCountLimit;
  // Truncation goes toward zero: 3.9 gives 3 and -3.9 gives -3.
  return static_cast<std::int64_t>(std::trunc(value));
}

void Arguments::Fail() const { ThrowArgumentError(function_, kExprFunctionArgument); }

const Value& Arguments::At(std::size_t i) const { return i < values_.size() ? values_[i] : kNil; }

const std::string& Arguments::Text(std::size_t i) const {
  if (!At(i).is_character()) Fail();
  return At(i).text();
}

double Arguments::Number(std::size_t i) const { return NumericAt(i).value; }

const Numeric& Arguments::NumericAt(std::size_t i) const {
  if (!At(i).is_numeric()) Fail();
  return At(i).numeric();
}

Date Arguments::DateAt(std::size_t i) const {
  if (!At(i).is_date()) Fail();
  return At(i).date();
}

bool Arguments::Logical(std::size_t i) const {
  if (!At(i).is_logical()) Fail();
  return At(i).logical();
}

std::int64_t Arguments::Count(std::size_t i) const { return ClampedCount(Number(i)); }

std::optional<std::int64_t> Arguments::OptionalCount(std::size_t i) const {
  if (!Given(i)) return std::nullopt;
  return Count(i);
}

char Arguments::FillCharacter(std::size_t i, char fallback) const {
  if (!Given(i)) return fallback;
  const std::string& s = Text(i);
  // A text that is given but empty also falls back; a given argument that is not text raises
  // through Text.
  return s.empty() ? fallback : s[0];
}

}  // namespace morvento::xbase
