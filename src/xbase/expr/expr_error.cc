/*
 * Builds every evaluator error as an xbase RuntimeError in the BASE subsystem. Each public thrower
 * fixes the description and subcode, and Raise adds the operation: the expression text for a
 * syntax error, and the operator, function or name otherwise.
 */
#include "xbase/expr/expr_error.h"

#include <string>

namespace morvento::xbase {

namespace {

[[noreturn]] void Raise(std::string description, std::string_view operation, int subcode) {
  throw RuntimeError(std::move(description), std::string(kExprSubsystem), std::string(operation),
                     subcode);
}

}  // namespace

void ThrowSyntaxError(std::string_view text, std::size_t offset, std::string_view what) {
  // The offset counts from zero but is reported counting from one, so an error at byte 0 reads "at
  // position 1".
  Raise("Syntax error: " + std::string(what) + " at position " + std::to_string(offset + 1), text,
        kExprSyntax);
}

void ThrowArgumentError(std::string_view operation, int subcode) {
  Raise("Argument error", operation, subcode);
}

void ThrowUndefinedName(std::string_view name) {
  Raise("Variable does not exist", name, kExprUndefinedName);
}

void ThrowUndefinedFunction(std::string_view name) {
  Raise("Undefined function", name, kExprUndefinedFunction);
}

void ThrowStringOverflow(std::string_view operation) {
  Raise("String overflow", operation, kExprStringOverflow);
}

void ThrowDateOutOfRange(std::string_view operation) {
  Raise("Date out of range", operation, kExprDateRange);
}

}  // namespace morvento::xbase
