// Turns an expression text into its compiled tree (expr_node.h).
//
// Precedence, from the loosest: .OR.; .AND.; .NOT. and !; the comparisons = == != <> # < <=
// > >= $ (left to right); + -; * / %; ** ^; unary - and +; then literals, names, alias->name,
// alias->(expression), function calls and parentheses. Everything but the unary operators
// groups from left to right.
//
// The text is only ever read: there is no assignment, no macro substitution and no code block,
// so a compiled expression can only compute a value.
#ifndef MORVENTO_XBASE_EXPR_EXPR_PARSER_H_
#define MORVENTO_XBASE_EXPR_EXPR_PARSER_H_

#include <memory>
#include <string_view>

#include "xbase/expr/expr_function_table.h"
#include "xbase/expr/expr_node.h"

namespace morvento::xbase {

// Nesting deeper than this is refused as a syntax error, which bounds the stack an evaluation
// of a hostile text can use.
inline constexpr int kMaxExpressionDepth = 200;

// Raises the syntax error of expr_error.h when `text` is not one whole expression, and
// "Undefined function" for a call of a function that `functions` does not hold or that gets
// too few or too many arguments.
std::unique_ptr<ExprNode> ParseExpression(std::string_view text, const FunctionTable& functions);

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_EXPR_EXPR_PARSER_H_
