// The key and FOR expressions of one tag, compiled once per open, and the keys they give for
// records. The key type is not stored in a CDX file: it is the type of the key expression's
// result, known from the expression's shape (or, when the shape needs a record, from its
// value on a blank record).
#ifndef MORVENTO_XBASE_AREA_TAG_KEYS_H_
#define MORVENTO_XBASE_AREA_TAG_KEYS_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "xbase/area/record_resolver.h"
#include "xbase/area/tag_letter_case.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/expr/expr_expression.h"

namespace morvento::xbase {

class TagKeys {
 public:
  // Compiles the expressions of an existing tag. A text that does not compile raises
  // RuntimeError naming the tag.
  TagKeys(const CdxTag& tag, std::shared_ptr<const FunctionTable> functions,
          RecordResolver& resolver);

  // The definition of a new tag: key length and type from the key expression's result.
  // Raises RuntimeError for an expression that does not compile or whose result cannot be a
  // key (an array, a text longer than the longest key).
  static CdxTagDefinition Define(std::string name, std::string key_expression,
                                 std::string for_expression, bool descending, bool unique,
                                 std::shared_ptr<const FunctionTable> functions,
                                 RecordResolver& resolver);

  const std::string& name() const { return name_; }
  CdxKeyType type() const { return type_; }
  std::uint16_t key_length() const { return key_length_; }
  const std::string& key_text() const { return key_.text(); }
  const Expression& key_expression() const { return key_; }
  // The FOR condition's text; empty when every record has a key.
  const std::string& for_text() const { return for_text_; }

  // The key of a record, or nullopt when the FOR condition rejects it. `bytes` empty: a blank
  // record.
  std::optional<std::string> KeyOf(RecordResolver& resolver, std::uint32_t record,
                                   std::span<const std::uint8_t> bytes) const;
  // The key the record would have without the FOR condition: where it stands in key order.
  std::string KeyIgnoringCondition(RecordResolver& resolver, std::uint32_t record,
                                   std::span<const std::uint8_t> bytes) const;
  // The bytes to seek for a value: a text seeks by prefix (cut to the key length, not padded);
  // numbers, dates and logicals give the whole key. A value of another kind than the keys
  // raises RuntimeError.
  std::string SeekKey(const Value& value) const;

  // The letter-case rule the expressions were compiled with and what the tag's keys showed.
  const TagLetterCase& letter_case() const { return letter_case_; }
  void set_letter_case(const TagLetterCase& found) { letter_case_ = found; }

 private:
  TagKeys(std::string name, Expression key, std::optional<Expression> condition, CdxKeyType type,
          std::uint16_t key_length, bool nullable);
  std::string Encode(const Value& value) const;

  std::string name_;
  Expression key_;
  std::optional<Expression> condition_;
  std::string for_text_;
  CdxKeyType type_;
  std::uint16_t key_length_;
  bool nullable_;
  TagLetterCase letter_case_;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_AREA_TAG_KEYS_H_
