// Walks a compiled expression tree (expr_node.h) and computes its value against the resolver's
// current record.
#ifndef MORVENTO_XBASE_EXPR_EXPR_EVALUATOR_H_
#define MORVENTO_XBASE_EXPR_EXPR_EVALUATOR_H_

#include "xbase/core/value.h"
#include "xbase/expr/expr_function_table.h"
#include "xbase/expr/expr_node.h"

namespace morvento::xbase {

// Raises the errors of expr_error.h: a name that is neither a field nor a run-wide value,
// operands of the wrong kind, a condition (IIF, .AND., .OR., .NOT.) that is not logical, and
// whatever a called function raises.
Value EvaluateNode(const ExprNode& node, CallContext& context);

// True when every function the tree calls is a reader (FunctionEntry::reader).
bool CallsOnlyReaders(const ExprNode& node);

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_EXPR_EXPR_EVALUATOR_H_
