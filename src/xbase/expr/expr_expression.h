// A compiled expression: compile a text once, evaluate it for as many records as needed.
//
//   auto functions = MakeStandardFunctionTable();          // expr_standard_functions.h
//   Expression filter = Expression::Compile(R"(FCLI="000123" .AND. FFECHA>=CTOD("01/01/2024"))",
//                                           functions);
//   for (each record) if (filter.EvaluateCondition(area)) ...
//
// Every failure, when compiling or evaluating, is an xbase::RuntimeError (expr_error.h).
// Copies share the compiled tree; an Expression may be evaluated by one thread at a time per
// resolver, and the tree itself is never changed after compiling.
#ifndef MORVENTO_XBASE_EXPR_EXPR_EXPRESSION_H_
#define MORVENTO_XBASE_EXPR_EXPR_EXPRESSION_H_

#include <memory>
#include <string>
#include <string_view>

#include "xbase/core/value.h"
#include "xbase/expr/expr_function_table.h"
#include "xbase/expr/expr_node.h"
#include "xbase/expr/expr_resolver.h"
#include "xbase/expr/expr_shape.h"

namespace morvento::xbase {

class Expression {
 public:
  static Expression Compile(std::string_view text, std::shared_ptr<const FunctionTable> functions);

  Value Evaluate(ExprResolver& resolver) const;
  // Evaluates a condition (a filter, a FOR clause, a locate condition); a result that is not
  // logical raises "Argument error".
  bool EvaluateCondition(ExprResolver& resolver) const;
  // The result type and size without reading a record.
  ExprShape Shape(ExprResolver& resolver) const;
  // True when the expression calls only functions that read (see FunctionEntry::reader).
  bool CallsOnlyReaders() const;

  const std::string& text() const { return text_; }
  const ExprNode& root() const { return *root_; }

 private:
  Expression(std::string text, std::shared_ptr<const ExprNode> root,
             std::shared_ptr<const FunctionTable> functions)
      : text_(std::move(text)), root_(std::move(root)), functions_(std::move(functions)) {}

  std::string text_;
  std::shared_ptr<const ExprNode> root_;
  std::shared_ptr<const FunctionTable> functions_;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_EXPR_EXPR_EXPRESSION_H_
