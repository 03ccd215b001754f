/*
 * Evaluates a parsed expression tree by recursion: EvaluateNode dispatches on the node kind, reads
 * names through the resolver held in the CallContext, runs function bodies on their already
 * evaluated arguments and applies the operators. The condition and the logical operators check
 * that their operands are logical and raise an argument error that carries the operator's name and
 * subcode. CallsOnlyReaders walks the same tree, unevaluated, to tell whether every function it
 * calls is marked as a reader.
 */
#include "xbase/expr_evaluator.h"

#include <array>

#include "xbase/expr_error.h"

namespace morvento::xbase {

namespace {

// Most calls have few arguments; they are evaluated into a buffer on the stack.
constexpr std::size_t kInlineArguments = 4;

// Shared by the condition and the logical operators, so a non-logical operand raises an error
// naming that operator and its subcode instead of being converted.
bool Logical(const Value& v, std::string_view operation, int subcode) {
  if (!v.is_logical()) ThrowArgumentError(operation, subcode);
  return v.logical();
}

// A bare name tries the fields first, so a field shadows a variable of the same name. When no
// lookup succeeds, the error names "alias->name" for an alias field, as "CLI->NOMBRE" for alias
// CLI and name NOMBRE, and the bare name otherwise.
Value ReadName(const ExprNode& node, ExprResolver& resolver) {
  Value out;
  switch (node.kind) {
    case NodeKind::kName:
      if (resolver.ReadField(node.name, out) || resolver.ReadVariable(node.name, out)) return out;
      break;
    case NodeKind::kField:
      if (resolver.ReadField(node.name, out)) return out;
      break;
    case NodeKind::kVariable:
      if (resolver.ReadVariable(node.name, out)) return out;
      break;
    // EvaluateNode calls ReadName only for the four name kinds, so the remaining kind here is the
    // alias field.
    default:  // kAliasField
      if (resolver.ReadAliasField(node.alias, node.name, out)) return out;
      break;
  }
  ThrowUndefinedName(node.alias.empty() ? node.name : node.alias + "->" + node.name);
}

// Each argument is evaluated left to right before the body runs. Up to four arguments go into the
// stack array, and the span covers only the first `count` of its slots. Five or more go into a
// vector.
Value Call(const ExprNode& node, CallContext& context) {
  const std::size_t count = node.children.size();
  if (count <= kInlineArguments) {
    std::array<Value, kInlineArguments> args;
    for (std::size_t i = 0; i < count; ++i) args[i] = EvaluateNode(*node.children[i], context);
    return node.function->body(context, std::span<const Value>(args.data(), count));
  }
  std::vector<Value> args;
  args.reserve(count);
  for (const auto& child : node.children) args.push_back(EvaluateNode(*child, context));
  return node.function->body(context, args);
}

// The single child is evaluated while the resolver has switched to the alias's area. The result
// leaves the callback through the captured `out`.
Value InArea(const ExprNode& node, CallContext& context) {
  Value out;
  context.resolver.WithArea(node.alias, [&] { out = EvaluateNode(*node.children[0], context); });
  return out;
}

}  // namespace

Value EvaluateNode(const ExprNode& node, CallContext& context) {
  switch (node.kind) {
    case NodeKind::kLiteral:
      return node.literal;
    case NodeKind::kName:
    case NodeKind::kField:
    case NodeKind::kVariable:
    case NodeKind::kAliasField:
      return ReadName(node, context.resolver);
    case NodeKind::kAliasExpression:
      return InArea(node, context);
    case NodeKind::kCall:
      return Call(node, context);
    // Only the chosen branch is evaluated, so an error in the other branch never surfaces. The
    // node's name is used as the operation name in the error.
    case NodeKind::kCondition: {
      const bool test =
          Logical(EvaluateNode(*node.children[0], context), node.name, kExprNotLogical);
      return EvaluateNode(*node.children[test ? 1 : 2], context);
    }
    case NodeKind::kNegate:
      return Negate(EvaluateNode(*node.children[0], context));
    case NodeKind::kBinary:
      return ApplyBinary(node.op, EvaluateNode(*node.children[0], context),
                         EvaluateNode(*node.children[1], context), context.resolver.settings());
    // `&&` short-circuits: when the left operand is false, the right one is neither evaluated nor
    // type-checked. `||` below does the same when the left operand is true.
    case NodeKind::kAnd:
      return Value(Logical(EvaluateNode(*node.children[0], context), ".AND.", kExprAnd) &&
                   Logical(EvaluateNode(*node.children[1], context), ".AND.", kExprAnd));
    case NodeKind::kOr:
      return Value(Logical(EvaluateNode(*node.children[0], context), ".OR.", kExprOr) ||
                   Logical(EvaluateNode(*node.children[1], context), ".OR.", kExprOr));
    case NodeKind::kNot:
      return Value(!Logical(EvaluateNode(*node.children[0], context), ".NOT.", kExprNot));
  }
  // Reached only for a kind outside the enumerators handled above.
  return Value();
}

// Nodes without a function, such as literals and names, pass. Every child is checked, including
// both branches of a condition, whichever one would run.
bool CallsOnlyReaders(const ExprNode& node) {
  if (node.function && !node.function->reader) return false;
  for (const auto& child : node.children) {
    if (!CallsOnlyReaders(*child)) return false;
  }
  return true;
}

}  // namespace morvento::xbase
