// The compiled form of an expression: a tree built once by the parser and walked by the
// evaluator for every record. Names are upper-cased and functions already looked up, so an
// evaluation does no parsing and no table search.
#ifndef MORVENTO_XBASE_EXPR_EXPR_NODE_H_
#define MORVENTO_XBASE_EXPR_EXPR_NODE_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "xbase/core/value.h"
#include "xbase/expr/expr_function_table.h"
#include "xbase/expr/expr_operators.h"

namespace morvento::xbase {

enum class NodeKind {
  kLiteral,          // `literal`
  kName,             // `name`: a field of the current area, else a run-wide value
  kField,            // FIELD->name: a field of the current area only
  kVariable,         // M->name, MEMVAR->name: a run-wide value only
  kAliasField,       // alias->name
  kAliasExpression,  // alias->(children[0]), evaluated with the area `alias` selected
  kCall,             // function(children...)
  kCondition,        // IIF(children[0], children[1], children[2]); only one branch runs
  kNegate,           // -children[0]
  kBinary,           // children[0] `op` children[1]
  kAnd,              // .AND., the right side runs only when the left one is true
  kOr,               // .OR., the right side runs only when the left one is false
  kNot,              // .NOT. children[0]
};

struct ExprNode {
  NodeKind kind = NodeKind::kLiteral;
  std::size_t offset = 0;  // where the node starts in the expression text
  int height = 1;          // levels of the tree from this node down, at most kMaxExpressionDepth
  Value literal;
  std::string name;
  std::string alias;
  BinaryOp op = BinaryOp::kAdd;
  std::shared_ptr<const FunctionEntry> function;
  std::vector<std::unique_ptr<ExprNode>> children;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_EXPR_EXPR_NODE_H_
