/*
 * Works out the result type and size of a compiled expression tree without reading a record.
 * InferShape dispatches on the node kind. Names go to the resolver's field description, falling
 * back to the current value of a run-wide name. Calls hand their argument shapes, with literal
 * arguments attached as constants, to the function's shape rule; IIF merges its two branches, and
 * binary operators go to BinaryShape. Anything that cannot be settled comes out as the U shape,
 * which a caller reads as not known.
 */
#include "xbase/expr/expr_shape_inference.h"

#include <algorithm>

namespace morvento::xbase {

namespace {

// Maps a DBF field type letter to a shape; any letter outside the listed ones gives Unknown.
ExprShape ShapeOfField(const FieldShape& field) {
  switch (field.type) {
    case 'C':
      return ExprShape::Character(field.width);
    case 'N':
    case 'F':
      return ExprShape::Numeric(field.width, field.decimals);
    case 'I':
    case 'B':
    case 'Y':
      // Binary numbers: their stored size says nothing of how they are shown, so STR() and
      // its kin take the defaults, as for a computed number.
      return ExprShape::Numeric(-1, field.type == 'I' ? 0 : field.decimals);
    case 'D':
      return ExprShape::Date();
    case 'L':
      return ExprShape::Logical();
    case 'M':
      return ExprShape::Character(-1);  // a memo has no fixed length
    default:
      return ExprShape::Unknown();
  }
}

// A kName node is tried first as a field of the current area, then as a run-wide value. kField and
// kAliasField stop at the field lookup, and kVariable skips it.
ExprShape ShapeOfName(const ExprNode& node, ExprResolver& resolver) {
  if (node.kind != NodeKind::kVariable) {
    std::string_view alias;  // empty: the current area
    if (node.kind == NodeKind::kAliasField) alias = node.alias;
    if (auto field = resolver.DescribeField(alias, node.name)) return ShapeOfField(*field);
    if (node.kind != NodeKind::kName) return ExprShape::Unknown();
  }
  // A run-wide value is described by what it holds now, so a text variable gives the length of its
  // present text.
  Value value;
  if (resolver.ReadVariable(node.name, value)) return ShapeOfValue(value);
  return ExprShape::Unknown();
}

ExprShape ShapeOfCall(const ExprNode& node, ExprResolver& resolver) {
  // A function registered without a shape rule gives Unknown, whatever its arguments.
  if (!node.function->shape) return ExprShape::Unknown();
  std::vector<ArgShape> args;
  args.reserve(node.children.size());
  for (const auto& child : node.children) {
    ArgShape arg{InferShape(*child, resolver), nullptr};
    // Only a literal argument gets its value attached, which lets a rule read the 10 of LEFT(x,
    // 10); a computed argument leaves constant null. The pointer refers into the node itself.
    if (child->kind == NodeKind::kLiteral) arg.constant = &child->literal;
    args.push_back(arg);
  }
  return node.function->shape(args);
}

// IIF(c, a, b): both branches must agree on the type; a text key is as wide as the wider one.
ExprShape ShapeOfCondition(const ExprShape& a, const ExprShape& b) {
  // The unknown check on a comes first, so two U branches stay U. Example: widths 10 and 12 give
  // 12, and a -1 on either side gives -1. Decimals take the larger value.
  if (!a.known() || a.type != b.type) return ExprShape::Unknown();
  ExprShape out = a;
  out.width = a.width < 0 || b.width < 0 ? -1 : std::max(a.width, b.width);
  out.decimals = std::max(a.decimals, b.decimals);
  return out;
}

}  // namespace

// A text is described by its present length; a number carries the width and decimals the value
// holds, which may be -1. Any other type gives Unknown.
ExprShape ShapeOfValue(const Value& value) {
  switch (value.type()) {
    case Value::Type::kCharacter:
      return ExprShape::Character(static_cast<int>(value.text().size()));
    case Value::Type::kNumeric:
      return ExprShape::Numeric(value.numeric().width, value.numeric().decimals);
    case Value::Type::kDate:
      return ExprShape::Date();
    case Value::Type::kLogical:
      return ExprShape::Logical();
    default:
      return ExprShape::Unknown();
  }
}

ExprShape InferShape(const ExprNode& node, ExprResolver& resolver) {
  switch (node.kind) {
    case NodeKind::kLiteral:
      return ShapeOfValue(node.literal);
    case NodeKind::kName:
    case NodeKind::kField:
    case NodeKind::kVariable:
    case NodeKind::kAliasField:
      return ShapeOfName(node, resolver);
    case NodeKind::kAliasExpression: {
      ExprShape out;
      // The inner expression is described with the alias's area selected, so its field names
      // resolve there; WithArea selects the previous area again even when this throws.
      resolver.WithArea(node.alias, [&] { out = InferShape(*node.children[0], resolver); });
      return out;
    }
    case NodeKind::kCall:
      return ShapeOfCall(node, resolver);
    case NodeKind::kCondition:
      // children[0] is the condition; only the two branches decide the shape.
      return ShapeOfCondition(InferShape(*node.children[1], resolver),
                              InferShape(*node.children[2], resolver));
    case NodeKind::kNegate: {
      ExprShape inner = InferShape(*node.children[0], resolver);
      // Negation keeps a numeric shape; any other operand type gives Unknown.
      return inner.type == 'N' ? inner : ExprShape::Unknown();
    }
    case NodeKind::kBinary:
      return BinaryShape(node.op, InferShape(*node.children[0], resolver),
                         InferShape(*node.children[1], resolver));
    case NodeKind::kAnd:
    case NodeKind::kOr:
    case NodeKind::kNot:
      return ExprShape::Logical();
  }
  // Reached only for a node kind the switch does not list.
  return ExprShape::Unknown();
}

}  // namespace morvento::xbase
