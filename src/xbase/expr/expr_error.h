// The errors the expression evaluator raises. All of them are xbase::RuntimeError with the
// subsystem "BASE", so the guards of the request cycle catch and log them like any other
// run-time error; the subcode tells which operation failed.
#ifndef MORVENTO_XBASE_EXPR_EXPR_ERROR_H_
#define MORVENTO_XBASE_EXPR_EXPR_ERROR_H_

#include <cstddef>
#include <string_view>

#include "xbase/core/runtime_error.h"

namespace morvento::xbase {

// Subcodes of the operations, one per operator or failure kind.
enum ExprErrorCode : int {
  kExprUndefinedFunction = 1001,
  kExprUndefinedName = 1003,
  kExprEqual = 1071,  // = == != <> #
  kExprLess = 1073,   // < <= > >=
  kExprAnd = 1078,
  kExprOr = 1079,
  kExprNot = 1077,
  kExprPlus = 1081,
  kExprMinus = 1082,
  kExprMultiply = 1083,
  kExprDivide = 1084,
  kExprModulo = 1085,
  kExprNegate = 1080,
  kExprPower = 1088,
  kExprContains = 1109,
  kExprFunctionArgument = 1099,
  kExprNotLogical = 1066,  // a condition that gave no logical value
  kExprStringOverflow = 1209,
  kExprDateRange = 1210,
  kExprSyntax = 1449,
};

inline constexpr std::string_view kExprSubsystem = "BASE";

// Texts longer than this are refused ("String overflow"), so that a hostile expression such as
// REPLICATE(REPLICATE("x", 1E6), 1E6) fails cleanly instead of exhausting memory.
inline constexpr std::size_t kMaxTextLength = 1u << 20;

// `text` could not be compiled: `what` was found at byte `offset`.
[[noreturn]] void ThrowSyntaxError(std::string_view text, std::size_t offset,
                                   std::string_view what);
// An operator or function got operands of a kind it cannot work with.
[[noreturn]] void ThrowArgumentError(std::string_view operation, int subcode);
[[noreturn]] void ThrowUndefinedName(std::string_view name);
[[noreturn]] void ThrowUndefinedFunction(std::string_view name);
[[noreturn]] void ThrowStringOverflow(std::string_view operation);
[[noreturn]] void ThrowDateOutOfRange(std::string_view operation);

// Raises "String overflow" when a text of `length` bytes would be too long.
inline void CheckTextLength(std::size_t length, std::string_view operation) {
  if (length > kMaxTextLength) ThrowStringOverflow(operation);
}

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_EXPR_EXPR_ERROR_H_
