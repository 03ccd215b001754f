// The functions that look at values, expression texts and the position of the current area.
#include <cstdint>

#include "xbase/expr/expr_arguments.h"
#include "xbase/expr/expr_error.h"
#include "xbase/expr/expr_evaluator.h"
#include "xbase/expr/expr_parser.h"
#include "xbase/expr/expr_standard_functions.h"

namespace morvento::xbase {

namespace {

using Args = std::span<const Value>;
using Shapes = std::span<const ArgShape>;

// TYPE() evaluates texts inside texts at most this deep.
constexpr int kMaxTypeNesting = 8;

// TYPE(text): the type letter of the expression `text` evaluated here, "U" when it names
// something that does not exist or cannot be evaluated, "UE" when it is not an expression,
// and "UI" when it calls a function that is not a plain reader (such a call is not made).
Value Type(CallContext& context, Args values) {
  const std::string& text = Arguments("TYPE", values).Text(0);
  if (context.nesting >= kMaxTypeNesting) return Value("UE");
  std::unique_ptr<ExprNode> root;
  try {
    root = ParseExpression(text, context.functions);
  } catch (const RuntimeError& e) {
    return Value(e.subcode() == kExprSyntax ? "UE" : "U");
  }
  if (!CallsOnlyReaders(*root)) return Value("UI");
  CallContext inner{context.resolver, context.functions, context.nesting + 1};
  try {
    return Value(std::string(1, EvaluateNode(*root, inner).type_letter()));
  } catch (const RuntimeError&) {
    return Value("U");
  }
}

Value ValType(CallContext&, Args values) {
  return Value(std::string(1, Arguments("VALTYPE", values).At(0).type_letter()));
}

Value Empty(CallContext&, Args values) { return Value(Arguments("EMPTY", values).At(0).IsEmpty()); }

Value Whole(std::int64_t n) { return Value(Numeric{static_cast<double>(n), -1, 0}); }

}  // namespace

void RegisterInspectionFunctions(FunctionTable& t) {
  const auto logical = [](Shapes) { return ExprShape::Logical(); };
  const auto number = [](Shapes) { return ExprShape::Numeric(-1, 0); };
  t.Register("TYPE", 1, 1, Type);
  t.Register("VALTYPE", 1, 1, ValType, [](Shapes) { return ExprShape::Character(1); });
  t.Register("EMPTY", 1, 1, Empty, logical);
  t.Register(
      "DELETED", 0, 0, [](CallContext& c, Args) { return Value(c.resolver.Deleted()); }, logical);
  t.Register(
      "RECNO", 0, 0, [](CallContext& c, Args) { return Whole(c.resolver.RecNo()); }, number);
  t.Register(
      "RECCOUNT", 0, 0, [](CallContext& c, Args) { return Whole(c.resolver.RecCount()); }, number);
  t.Register(
      "EOF", 0, 0, [](CallContext& c, Args) { return Value(c.resolver.Eof()); }, logical);
  t.Register(
      "BOF", 0, 0, [](CallContext& c, Args) { return Value(c.resolver.Bof()); }, logical);
  t.Register(
      "FOUND", 0, 0, [](CallContext& c, Args) { return Value(c.resolver.Found()); }, logical);
}

}  // namespace morvento::xbase
