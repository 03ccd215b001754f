// The result type and size of a compiled expression found without reading a record: fields
// are described by the resolver, run-wide values by their current value, functions by their
// shape rules (expr_function_table.h).
#ifndef MORVENTO_XBASE_EXPR_EXPR_SHAPE_INFERENCE_H_
#define MORVENTO_XBASE_EXPR_EXPR_SHAPE_INFERENCE_H_

#include "xbase/expr/expr_node.h"
#include "xbase/expr/expr_resolver.h"
#include "xbase/expr/expr_shape.h"

namespace morvento::xbase {

ExprShape InferShape(const ExprNode& node, ExprResolver& resolver);

// The shape of a value: texts by their length, numbers by their display size.
ExprShape ShapeOfValue(const Value& value);

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_EXPR_EXPR_SHAPE_INFERENCE_H_
