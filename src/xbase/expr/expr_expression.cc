/*
 * Compiles an expression text into a shared tree tied to a function table, then evaluates that
 * tree against a resolver. Compile parses only once. Each evaluation builds a fresh CallContext,
 * so nesting starts again at zero on every call.
 */
#include "xbase/expr/expr_expression.h"

#include "xbase/expr/expr_error.h"
#include "xbase/expr/expr_evaluator.h"
#include "xbase/expr/expr_parser.h"
#include "xbase/expr/expr_shape_inference.h"

namespace morvento::xbase {

Expression Expression::Compile(std::string_view text,
                               std::shared_ptr<const FunctionTable> functions) {
  std::shared_ptr<const ExprNode> root = ParseExpression(text, *functions);
  return Expression(std::string(text), std::move(root), std::move(functions));
}

Value Expression::Evaluate(ExprResolver& resolver) const {
  CallContext context{resolver, *functions_};
  return EvaluateNode(*root_, context);
}

bool Expression::EvaluateCondition(ExprResolver& resolver) const {
  const Value result = Evaluate(resolver);
  // The whole expression text is passed as the operation, so the error names the condition that
  // gave a non-logical result.
  if (!result.is_logical()) ThrowArgumentError(text_, kExprNotLogical);
  return result.logical();
}

ExprShape Expression::Shape(ExprResolver& resolver) const { return InferShape(*root_, resolver); }

bool Expression::CallsOnlyReaders() const { return xbase::CallsOnlyReaders(*root_); }

}  // namespace morvento::xbase
