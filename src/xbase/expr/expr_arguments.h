// Reading the arguments of a library function. A wrong kind raises "Argument error" with the
// function's name; a missing optional argument is NIL. Counts and positions are clamped to a
// range that no text can exceed, so that a hostile number (1E300, a NaN) never reaches an
// integer conversion.
#ifndef MORVENTO_XBASE_EXPR_EXPR_ARGUMENTS_H_
#define MORVENTO_XBASE_EXPR_EXPR_ARGUMENTS_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "xbase/core/value.h"

namespace morvento::xbase {

class Arguments {
 public:
  Arguments(std::string_view function, std::span<const Value> values)
      : function_(function), values_(values) {}

  std::size_t size() const { return values_.size(); }
  bool Given(std::size_t i) const { return i < values_.size() && !values_[i].is_nil(); }
  const Value& At(std::size_t i) const;  // NIL when not given

  const std::string& Text(std::size_t i) const;
  double Number(std::size_t i) const;
  const Numeric& NumericAt(std::size_t i) const;
  Date DateAt(std::size_t i) const;
  bool Logical(std::size_t i) const;
  // A whole number (fraction dropped), clamped to +-kCountLimit.
  std::int64_t Count(std::size_t i) const;
  std::optional<std::int64_t> OptionalCount(std::size_t i) const;
  // The first byte of a text argument, or `fallback` when it is not given or empty.
  char FillCharacter(std::size_t i, char fallback) const;

  [[noreturn]] void Fail() const;

  static constexpr std::int64_t kCountLimit = std::int64_t{1} << 40;

 private:
  std::string_view function_;
  std::span<const Value> values_;
};

// A whole number clamped to +-Arguments::kCountLimit; NaN gives 0.
std::int64_t ClampedCount(double value);

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_EXPR_EXPR_ARGUMENTS_H_
