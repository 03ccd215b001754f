/*
 * Derives a tag's keys by compiling its key expression once and sizing the key from the
 * expression's shape. Then, for each record number, it reads the record into one buffer, points
 * the resolver at it, and encodes the evaluated value.
 */
#include "tag_keys.h"

#include "xbase/cdx_key.h"
#include "xbase/expr_standard_functions.h"
#include "xbase/runtime_error.h"

namespace morvento::demo {
namespace {

constexpr const char* kSubsystem = "DEMO";
// The binary key form of numbers and dates: an order-preserving 8-byte double.
constexpr std::uint16_t kBinaryKeyLength = 8;

}  // namespace

TagKeys::TagKeys(xbase::DbfTable& table, const std::string& key_expression,
                 const platform::Clock& clock)
    : table_(table),
      resolver_(table, clock),
      expression_(xbase::Expression::Compile(key_expression, xbase::MakeStandardFunctionTable())),
      buffer_(table.record_length()) {
  // The shape is computed once, before any record has been set on the resolver.
  const xbase::ExprShape shape = expression_.Shape(resolver_);
  switch (shape.type) {
    case 'C':
      // A character result of zero or unknown width falls through to the error instead of giving
      // zero-length keys.
      if (shape.width <= 0) break;
      key_type_ = xbase::CdxKeyType::kCharacter;
      key_length_ = static_cast<std::uint16_t>(shape.width);
      return;
    case 'N':
      key_type_ = xbase::CdxKeyType::kNumeric;
      key_length_ = kBinaryKeyLength;
      return;
    case 'D':
      key_type_ = xbase::CdxKeyType::kDate;
      key_length_ = kBinaryKeyLength;
      return;
    case 'L':
      key_type_ = xbase::CdxKeyType::kLogical;
      key_length_ = 1;
      return;
    default:
      break;
  }
  throw xbase::RuntimeError("Key expression without a known size", kSubsystem, key_expression);
}

std::optional<std::string> TagKeys::KeyOf(std::uint32_t record) {
  // buffer_ is reused for every record, so the resolver's span is only valid until the next KeyOf.
  table_.ReadRecord(record, buffer_);
  resolver_.SetRecord(record, buffer_);
  return xbase::EncodeKey(expression_.Evaluate(resolver_), key_type_, key_length_, false);
}

std::vector<xbase::CdxEntry> TagKeys::AllEntries() {
  std::vector<xbase::CdxEntry> entries;
  const std::uint32_t count = RecordCount();
  entries.reserve(count);
  for (std::uint32_t record = 1; record <= count; ++record) {
    entries.push_back({*KeyOf(record), record, 0});
  }
  return entries;
}

}  // namespace morvento::demo
