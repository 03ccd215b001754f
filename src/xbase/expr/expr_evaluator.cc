/*
 * Evaluates a compiled expression tree by recursion: EvaluateNode dispatches on the node kind,
 * reads names through the resolver and evaluates call arguments before handing them to the
 * function body. Negation goes to Negate, and arithmetic and comparison go to ApplyBinary. When
 * the resolver's nulls_propagate setting is on, a NIL operand yields NIL for negation, for binary
 * operators, and for calls to every function except those that inspect NULL themselves.
 * CallsOnlyReaders walks the same tree to tell whether every called function is a reader.
 */
#include "xbase/expr/expr_evaluator.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "xbase/expr/expr_error.h"

namespace morvento::xbase {

namespace {

// Most calls have few arguments; they are evaluated into a buffer on the stack.
constexpr std::size_t kInlineArguments = 4;

// Guards conditions and the logical operators: a value that is not logical raises an argument
// error with the given operation and subcode.
bool Logical(const Value& v, std::string_view operation, int subcode) {
  if (!v.is_logical()) ThrowArgumentError(operation, subcode);
  return v.logical();
}

Value ReadName(const ExprNode& node, ExprResolver& resolver) {
  Value out;
  switch (node.kind) {
    case NodeKind::kName:
      // A bare name tries the field first and only then a variable, so a field hides a variable of
      // the same name.
      if (resolver.ReadField(node.name, out) || resolver.ReadVariable(node.name, out)) return out;
      break;
    case NodeKind::kField:
      if (resolver.ReadField(node.name, out)) return out;
      break;
    case NodeKind::kVariable:
      if (resolver.ReadVariable(node.name, out)) return out;
      break;
    // Only the four name kinds are sent here by EvaluateNode, so the remaining kind is an alias
    // field.
    default:  // kAliasField
      if (resolver.ReadAliasField(node.alias, node.name, out)) return out;
      break;
  }
  // Reached when the lookup found nothing. An alias field is reported as ALIAS->NAME, so the
  // message shows which work area was asked.
  ThrowUndefinedName(node.alias.empty() ? node.name : node.alias + "->" + node.name);
}

// Functions that answer something of their own for a NULL argument.
bool LooksAtNull(const std::string& function) {
  static constexpr std::string_view kNames[] = {"ISNULL",  "NVL",  "EVL",    "EMPTY",
                                                "ISBLANK", "TYPE", "VARTYPE"};
  return std::find(std::begin(kNames), std::end(kNames), function) != std::end(kNames);
}

bool AnyNull(std::span<const Value> args) {
  return std::any_of(args.begin(), args.end(), [](const Value& v) { return v.is_nil(); });
}

Value Apply(const ExprNode& node, CallContext& context, std::span<const Value> args) {
  // A NIL argument makes the call return NIL without running the body, unless the function is one
  // of those listed in LooksAtNull, which answer something of their own.
  if (context.resolver.settings().nulls_propagate && AnyNull(args) &&
      !LooksAtNull(node.function->name)) {
    return Value();
  }
  return node.function->body(context, args);
}

Value Call(const ExprNode& node, CallContext& context) {
  const std::size_t count = node.children.size();
  if (count <= kInlineArguments) {
    // Calls with up to four arguments are evaluated into a stack array, which avoids a heap
    // allocation per call; only the first count entries are passed on.
    std::array<Value, kInlineArguments> args;
    for (std::size_t i = 0; i < count; ++i) args[i] = EvaluateNode(*node.children[i], context);
    return Apply(node, context, std::span<const Value>(args.data(), count));
  }
  std::vector<Value> args;
  args.reserve(count);
  for (const auto& child : node.children) args.push_back(EvaluateNode(*child, context));
  return Apply(node, context, args);
}

Value InArea(const ExprNode& node, CallContext& context) {
  Value out;
  // The child is evaluated inside the resolver's switch to the named area, so the names in it read
  // from that area.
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
    case NodeKind::kCondition: {
      // Only the chosen branch is evaluated, so the other branch's reads and errors never happen.
      const bool test =
          Logical(EvaluateNode(*node.children[0], context), node.name, kExprNotLogical);
      return EvaluateNode(*node.children[test ? 1 : 2], context);
    }
    case NodeKind::kNegate: {
      Value operand = EvaluateNode(*node.children[0], context);
      if (operand.is_nil() && context.resolver.settings().nulls_propagate) return operand;
      return Negate(operand);
    }
    case NodeKind::kBinary: {
      const ExprSettings& settings = context.resolver.settings();
      Value left = EvaluateNode(*node.children[0], context);
      Value right = EvaluateNode(*node.children[1], context);
      if (settings.nulls_propagate && (left.is_nil() || right.is_nil())) return Value();
      return ApplyBinary(node.op, left, right, settings);
    }
    case NodeKind::kAnd:
      // Relies on C++ short-circuiting: when the left side is false the right side is never
      // evaluated, and so is not checked for being logical either; .OR. below does the same when
      // its left side is true.
      return Value(Logical(EvaluateNode(*node.children[0], context), ".AND.", kExprAnd) &&
                   Logical(EvaluateNode(*node.children[1], context), ".AND.", kExprAnd));
    case NodeKind::kOr:
      return Value(Logical(EvaluateNode(*node.children[0], context), ".OR.", kExprOr) ||
                   Logical(EvaluateNode(*node.children[1], context), ".OR.", kExprOr));
    case NodeKind::kNot:
      return Value(!Logical(EvaluateNode(*node.children[0], context), ".NOT.", kExprNot));
  }
  return Value();
}

bool CallsOnlyReaders(const ExprNode& node) {
  // A node without a function, such as a literal, name or operator, passes. Any non-reader
  // anywhere in the subtree makes the whole tree fail.
  if (node.function && !node.function->reader) return false;
  for (const auto& child : node.children) {
    if (!CallsOnlyReaders(*child)) return false;
  }
  return true;
}

}  // namespace morvento::xbase
