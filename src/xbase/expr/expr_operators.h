// The operators of the expression language on run-time values.
//
//   + - on numbers; + joins texts; - joins texts moving the left text's trailing blanks to the
//       end ("ab  " - "cd" is "abcd  "); date + days, days + date, date - days give a date;
//       date - date gives the days between them.
//   * / % ** on numbers. Division and remainder by zero give 0, as the process-wide error
//       handler of the runtime does.
//   = == != <> # < <= > >= compare two values of one kind; texts compare by bytes, `=` by the
//       prefix rule (exact mode off; see value.h), `==` in full. NIL equals only NIL.
//   $ tells whether the left text occurs in the right one.
// Operands of kinds an operator does not take raise the "Argument error" of expr_error.h with
// the operator as the operation.
#ifndef MORVENTO_XBASE_EXPR_EXPR_OPERATORS_H_
#define MORVENTO_XBASE_EXPR_EXPR_OPERATORS_H_

#include <string_view>

#include "xbase/core/value.h"
#include "xbase/expr/expr_resolver.h"
#include "xbase/expr/expr_shape.h"

namespace morvento::xbase {

enum class BinaryOp {
  kAdd,
  kSubtract,
  kMultiply,
  kDivide,
  kModulo,
  kPower,
  kEqual,
  kExactEqual,
  kNotEqual,
  kLess,
  kLessEqual,
  kGreater,
  kGreaterEqual,
  kContains,
};

// The decimals a division result is shown with (the runtime's default decimals setting).
inline constexpr int kDivisionDecimals = 2;

std::string_view Spelling(BinaryOp op);
bool IsComparison(BinaryOp op);

Value ApplyBinary(BinaryOp op, const Value& left, const Value& right, const ExprSettings& settings);
Value Negate(const Value& operand);
// The result shape of `op` on operands of the given shapes, without evaluating.
ExprShape BinaryShape(BinaryOp op, const ExprShape& left, const ExprShape& right);

// Text comparison as the settings ask: by the prefix rule, or in exact mode in full with the
// shorter text taken as padded with blanks. <0, 0, >0.
int CompareTexts(std::string_view left, std::string_view right, const ExprSettings& settings);

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_EXPR_EXPR_OPERATORS_H_
