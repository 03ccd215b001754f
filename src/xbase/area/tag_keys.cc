/*
 * Turns a tag's key and FOR expressions into the bytes its CDX keys hold. Define checks a new
 * tag's expressions and fixes its key type and length from the key's result. The CdxTag
 * constructor recompiles an existing tag and refuses it when the keys it would compute do not
 * match the stored width. KeyOf, KeyIgnoringCondition and SeekKey all encode through Encode. The
 * first two point the shared RecordResolver at the given record before evaluating, so each call
 * leaves the resolver set to that record.
 */
#include <cstdint>

#include "xbase/area/tag_keys.h"

#include "xbase/cdx/cdx_error.h"
#include "xbase/cdx/cdx_format.h"
#include "xbase/core/text.h"

namespace morvento::xbase {

namespace {

constexpr std::uint16_t kBinaryKeyLength = 8;  // numbers and dates of new tags: a double
// Both lengths count value bytes only; a nullable tag's key length adds one indicator byte on top
// of them.
constexpr std::uint16_t kLogicalKeyLength = 1;

// Every refusal goes through here with the tag name leading the detail text; [[noreturn]] lets
// callers end on it without a return.
[[noreturn]] void BadKey(const std::string& tag, const std::string& what) {
  throw RuntimeError("Invalid index key expression", kCdxSubsystem, tag + ": " + what);
}

// Turns a compile failure into the index-key error, so the detail reads the tag, the text, and
// then the compiler's own description in parentheses.
Expression CompileFor(const std::string& tag, const std::string& text,
                      std::shared_ptr<const FunctionTable> functions) {
  try {
    return Expression::Compile(text, std::move(functions));
  } catch (const RuntimeError& error) {
    BadKey(tag, text + " (" + error.description() + ")");
  }
}

// The type letter of the key expression's result, evaluating it on a blank record when the
// shape alone does not tell.
ExprShape ResultShape(const Expression& key, RecordResolver& resolver) {
  // The static shape settles it when the type is known and, for a text, so is the width; a text of
  // unknown (negative) width or an unknown type falls through to evaluation.
  ExprShape shape = key.Shape(resolver);
  if (shape.known() && (shape.type != 'C' || shape.width >= 0)) return shape;
  // Record 0 with no bytes makes the resolver read the table's blank record, so a text's width is
  // the width a key of blank fields has.
  resolver.Set(0, {});
  const Value value = key.Evaluate(resolver);
  switch (value.type()) {
    case Value::Type::kCharacter:
      return ExprShape::Character(static_cast<int>(value.text().size()));
    case Value::Type::kNumeric:
      return ExprShape::Numeric();
    case Value::Type::kDate:
      return ExprShape::Date();
    case Value::Type::kLogical:
      return ExprShape::Logical();
    // Any other result, such as an array, gives Unknown, which both Define and the existing-tag
    // width check refuse.
    default:
      return ExprShape::Unknown();
  }
}

// A numeric result in a tag of exactly four value bytes is taken as integer keys and any other
// numeric width as numeric; any letter but N, D or L falls to character.
CdxKeyType TypeOfShape(const ExprShape& shape, std::size_t value_length) {
  switch (shape.type) {
    case 'N':
      return value_length == 4 ? CdxKeyType::kInteger : CdxKeyType::kNumeric;
    case 'D':
      return CdxKeyType::kDate;
    case 'L':
      return CdxKeyType::kLogical;
    default:
      return CdxKeyType::kCharacter;
  }
}

}  // namespace

TagKeys::TagKeys(std::string name, Expression key, std::optional<Expression> condition,
                 CdxKeyType type, std::uint16_t key_length, bool nullable)
    : name_(std::move(name)),
      key_(std::move(key)),
      condition_(std::move(condition)),
      type_(type),
      key_length_(key_length),
      nullable_(nullable) {}

// Delegates with a placeholder character type and no condition; the body sets the real condition
// and type, which need the compiled key and the resolver.
TagKeys::TagKeys(const CdxTag& tag, std::shared_ptr<const FunctionTable> functions,
                 RecordResolver& resolver)
    : TagKeys(tag.name(), CompileFor(tag.name(), tag.header().key_expression(), functions),
              std::nullopt, CdxKeyType::kCharacter, tag.header().key_length(),
              tag.header().nullable()) {
  const std::string& for_text = tag.header().for_expression();
  // The raw FOR text is kept even when blank, but only a text holding more than spaces is compiled
  // into a condition.
  for_text_ = for_text;
  if (!AllTrim(for_text).empty()) condition_ = CompileFor(tag.name(), for_text, functions);
  // The bytes the value itself takes: a nullable tag spends one byte on the value-present
  // indicator, so a nullable key length of 11 leaves 10.
  const std::size_t value_length = key_length_ - (nullable_ ? 1 : 0);
  const ExprShape shape = ResultShape(key_, resolver);
  type_ = TypeOfShape(shape, value_length);
  // Keys we would compute in another form than the file holds (a date-time column keyed as a
  // number by its writer, a text of another width) would corrupt the tag on the first write.
  const bool fits = type_ == CdxKeyType::kCharacter
                        ? shape.type == 'C' && static_cast<std::size_t>(shape.width) == value_length
                        : value_length == (type_ == CdxKeyType::kLogical   ? kLogicalKeyLength
                                           : type_ == CdxKeyType::kInteger ? 4
                                                                           : kBinaryKeyLength);
  // Example: a numeric result against 6 value bytes gives kNumeric, which needs 8, so the tag is
  // refused; a 12-character text against 10 value bytes is refused the same way.
  if (!fits) {
    BadKey(name_, key_.text() + " gives keys of another form than the tag's " +
                      std::to_string(value_length) + " bytes");
  }
}

CdxTagDefinition TagKeys::Define(std::string name, std::string key_expression,
                                 std::string for_expression, bool descending, bool unique,
                                 std::shared_ptr<const FunctionTable> functions,
                                 RecordResolver& resolver) {
  // The name is trimmed and upper-cased before the length check, so " cust " becomes "CUST"; an
  // empty or over-long name is refused.
  name = Upper(AllTrim(name));
  if (name.empty() || name.size() > cdx::kTagNameLength) BadKey(name, "tag name");
  const Expression key = CompileFor(name, key_expression, functions);
  // The FOR text is compiled only to refuse a bad one early; the compiled condition is discarded
  // and the definition keeps the text.
  if (!AllTrim(for_expression).empty()) CompileFor(name, for_expression, functions);
  const ExprShape shape = ResultShape(key, resolver);
  CdxTagDefinition definition{name, std::move(key_expression), std::move(for_expression)};
  definition.descending = descending;
  definition.unique = unique;
  // New tags never get integer keys: numbers and dates both take eight bytes, logicals one, and a
  // text its width on the blank record.
  switch (shape.type) {
    case 'C':
      // A text of width 0 on the blank record, or one wider than cdx::kMaxKeyLength, is refused
      // here.
      if (shape.width < 1 || shape.width > cdx::kMaxKeyLength) {
        BadKey(name, "key length " + std::to_string(shape.width));
      }
      definition.key_length = static_cast<std::uint16_t>(shape.width);
      definition.key_type = CdxKeyType::kCharacter;
      break;
    case 'N':
    case 'D':
      definition.key_length = kBinaryKeyLength;
      definition.key_type = shape.type == 'N' ? CdxKeyType::kNumeric : CdxKeyType::kDate;
      break;
    case 'L':
      definition.key_length = kLogicalKeyLength;
      definition.key_type = CdxKeyType::kLogical;
      break;
    default:
      // BadKey never returns, so only C, N, D and L results reach the return.
      BadKey(name, definition.key_expression + " gives no key value");
  }
  return definition;
}

std::string TagKeys::Encode(const Value& value) const {
  // Only a non-nullable tag substitutes here; when nullable_ is set, nil goes to EncodeKey
  // unchanged.
  if (value.is_nil() && !nullable_) {
    // A value the key cannot hold becomes the empty key of the tag's type.
    switch (type_) {
      case CdxKeyType::kCharacter:
        return std::string(key_length_, ' ');
      case CdxKeyType::kLogical:
        return EncodeKey(Value(false), type_, key_length_, false);
      default:
        return EncodeKey(Value(0), type_, key_length_, false);
    }
  }
  return EncodeKey(value, type_, key_length_, nullable_);
}

std::optional<std::string> TagKeys::KeyOf(RecordResolver& resolver, std::uint32_t record,
                                          std::span<const std::uint8_t> bytes) const {
  resolver.Set(record, bytes);
  // A rejecting FOR condition returns before the key expression is evaluated, so a record the tag
  // does not hold costs no key evaluation.
  if (condition_ && !condition_->EvaluateCondition(resolver)) return std::nullopt;
  return Encode(key_.Evaluate(resolver));
}

std::string TagKeys::KeyIgnoringCondition(RecordResolver& resolver, std::uint32_t record,
                                          std::span<const std::uint8_t> bytes) const {
  resolver.Set(record, bytes);
  // Used to place a record the FOR condition rejects among its neighbours, so the condition is not
  // evaluated at all.
  return Encode(key_.Evaluate(resolver));
}

std::string TagKeys::SeekKey(const Value& value) const {
  // With 10-byte keys, "SMITHSONIANS" is cut to "SMITHSONIA" and "SM" stays two bytes long, so it
  // matches every key beginning "SM".
  if (type_ == CdxKeyType::kCharacter && value.is_character()) {
    // Shorter than the key: a prefix, as a seek of the first characters of a key finds it.
    const std::size_t room = key_length_ - (nullable_ ? 1 : 0);
    std::string key = value.text().substr(0, room);
    if (!nullable_) return key;
    // The value-present indicator byte comes first: the key of an empty one-byte text.
    return EncodeKey(Value(std::string()), CdxKeyType::kCharacter, 1, true) + key;
  }
  // A mismatch either way is refused: a number sought in a character tag, or a text sought in a
  // numeric, date or logical one.
  if (type_ == CdxKeyType::kCharacter || value.is_character()) {
    throw RuntimeError("Data type error", kCdxSubsystem, name_ + ": seek value of another type");
  }
  // Numbers, dates and logicals go through Encode, so a nil sought in a non-nullable tag becomes
  // that tag's empty key.
  return Encode(value);
}

}  // namespace morvento::xbase
