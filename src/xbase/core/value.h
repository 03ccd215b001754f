// The dynamic value of the xBase runtime: NIL, character (a byte string; memo values too),
// numeric, date, logical, array and structure object. Arrays and structure objects are shared
// by reference, as the runtime shares them; the other kinds are plain values.
//
// Comparison follows the runtime with exact mode off: texts compare byte by byte (unsigned,
// case-sensitive), and `=` between texts is a prefix test: the left text matches when it begins
// with the right one, so an empty right side matches everything. `==` is exact byte equality.
#ifndef MORVENTO_XBASE_CORE_VALUE_H_
#define MORVENTO_XBASE_CORE_VALUE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "xbase/core/date.h"

namespace morvento::xbase {

class Value;
class Structure;
using ValueArray = std::vector<Value>;

// A number with the display size it came with (a field N(12,2) gives width 12 and 2 decimals);
// -1 when it has none, in which case STR() picks the runtime's defaults.
struct Numeric {
  double value = 0;
  std::int16_t width = -1;
  std::int16_t decimals = -1;
};

class Value {
 public:
  enum class Type { kNil, kCharacter, kNumeric, kDate, kLogical, kArray, kObject };

  Value() = default;                                          // NIL
  Value(std::string text) : data_(std::move(text)) {}         // NOLINT: values convert implicitly
  Value(std::string_view text) : data_(std::string(text)) {}  // NOLINT
  Value(const char* text) : data_(std::string(text)) {}       // NOLINT
  Value(double number) : data_(Numeric{number}) {}            // NOLINT
  Value(int number) : data_(Numeric{static_cast<double>(number)}) {}           // NOLINT
  Value(std::int64_t number) : data_(Numeric{static_cast<double>(number)}) {}  // NOLINT
  Value(Numeric number) : data_(number) {}                                     // NOLINT
  Value(Date date) : data_(date) {}                                            // NOLINT
  Value(bool logical) : data_(logical) {}                                      // NOLINT
  Value(std::shared_ptr<ValueArray> array) : data_(std::move(array)) {}        // NOLINT
  Value(std::shared_ptr<Structure> object) : data_(std::move(object)) {}       // NOLINT

  static Value NewArray(ValueArray items = {});

  Type type() const { return static_cast<Type>(data_.index()); }
  // The letter VALTYPE() answers: U, C, N, D, L, A, O.
  char type_letter() const;

  bool is_nil() const { return type() == Type::kNil; }
  bool is_character() const { return type() == Type::kCharacter; }
  bool is_numeric() const { return type() == Type::kNumeric; }
  bool is_date() const { return type() == Type::kDate; }
  bool is_logical() const { return type() == Type::kLogical; }
  bool is_array() const { return type() == Type::kArray; }
  bool is_object() const { return type() == Type::kObject; }

  // Typed access; the wrong kind raises RuntimeError "Argument error" (subsystem "BASE").
  const std::string& text() const;
  double number() const;
  const Numeric& numeric() const;
  Date date() const;
  bool logical() const;
  ValueArray& array() const;
  const std::shared_ptr<ValueArray>& array_ptr() const;
  Structure& object() const;
  const std::shared_ptr<Structure>& object_ptr() const;

  // EMPTY(): NIL, blank text, zero, empty date, .F., empty array.
  bool IsEmpty() const;

 private:
  std::variant<std::monostate, std::string, Numeric, Date, bool, std::shared_ptr<ValueArray>,
               std::shared_ptr<Structure>>
      data_;
};

// Text order and equality of the runtime (exact mode off). Bytes compare unsigned.
//   CompareText: <0, 0, >0; when the right text is exhausted first the texts count as equal
//   (prefix rule), when the left one is exhausted first the left is smaller.
int CompareText(std::string_view left, std::string_view right);
// `=` between texts: left begins with right (an empty right matches everything).
bool TextMatches(std::string_view left, std::string_view right);

// `=` between two values of the same kind (texts by the prefix rule); values of different
// kinds raise RuntimeError "Argument error". NIL = NIL is true, NIL = anything else false.
bool ValuesEqual(const Value& left, const Value& right);
// `==`: as ValuesEqual, but texts must be byte for byte identical.
bool ValuesExactlyEqual(const Value& left, const Value& right);
// Order of two values of the same kind (texts by CompareText); <0, 0, >0.
int CompareValues(const Value& left, const Value& right);

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CORE_VALUE_H_
