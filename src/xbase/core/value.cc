/*
 * Typed access, EMPTY() and the comparisons declared in value.h. Each accessor checks the
 * variant's alternative and raises a BASE argument error naming the wanted kind on mismatch.
 * ValuesExactlyEqual falls back to ValuesEqual, which falls back to CompareValues, so all three
 * share one set of kind checks.
 */
#include "xbase/core/value.h"

#include <algorithm>
#include <cstring>

#include "xbase/core/runtime_error.h"
#include "xbase/core/structure.h"

namespace morvento::xbase {

namespace {

// Subcode 1001, with the wanted kind as operation; it never returns, so the accessors need no
// return after it.
[[noreturn]] void WrongKind(const char* wanted) {
  throw RuntimeError("Argument error", "BASE", wanted, 1001);
}

int Sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

}  // namespace

Value Value::NewArray(ValueArray items) {
  return Value(std::make_shared<ValueArray>(std::move(items)));
}

char Value::type_letter() const {
  // The letters follow the order of the alternatives in data_, which is also the order of Type;
  // both must change together.
  static constexpr char kLetters[] = {'U', 'C', 'N', 'D', 'L', 'A', 'O'};
  return kLetters[data_.index()];
}

const std::string& Value::text() const {
  if (const auto* p = std::get_if<std::string>(&data_)) return *p;
  WrongKind("character");
}

// A non-numeric value raises with "numeric" through numeric().
double Value::number() const { return numeric().value; }

const Numeric& Value::numeric() const {
  if (const auto* p = std::get_if<Numeric>(&data_)) return *p;
  WrongKind("numeric");
}

Date Value::date() const {
  if (const auto* p = std::get_if<Date>(&data_)) return *p;
  WrongKind("date");
}

bool Value::logical() const {
  if (const auto* p = std::get_if<bool>(&data_)) return *p;
  WrongKind("logical");
}

ValueArray& Value::array() const { return *array_ptr(); }

const std::shared_ptr<ValueArray>& Value::array_ptr() const {
  if (const auto* p = std::get_if<std::shared_ptr<ValueArray>>(&data_)) return *p;
  WrongKind("array");
}

Structure& Value::object() const {
  const auto& p = object_ptr();
  // An object value holding a null pointer raises too, so callers always get a real structure.
  if (!p) WrongKind("object");
  return *p;
}

const std::shared_ptr<Structure>& Value::object_ptr() const {
  if (const auto* p = std::get_if<std::shared_ptr<Structure>>(&data_)) return *p;
  WrongKind("object");
}

bool Value::IsEmpty() const {
  switch (type()) {
    case Type::kNil:
      return true;
    case Type::kCharacter: {
      const std::string& s = text();
      // An empty text, or one of only spaces, tabs, CR and LF, counts as empty.
      return std::all_of(s.begin(), s.end(),
                         [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    }
    case Type::kNumeric:
      return number() == 0;
    case Type::kDate:
      return date().empty();
    case Type::kLogical:
      return !logical();
    case Type::kArray:
      return array().empty();
    case Type::kObject:
      // Only a null pointer is empty; a structure with no members is not.
      return object_ptr() == nullptr;
  }
  return true;
}

int CompareText(std::string_view left, std::string_view right) {
  const std::size_t n = std::min(left.size(), right.size());
  if (n > 0) {
    // memcmp compares bytes as unsigned char, so 0xE1 sorts after 'z'.
    int c = std::memcmp(left.data(), right.data(), n);
    if (c != 0) return c < 0 ? -1 : 1;
  }
  // CompareText("ABC", "AB") is 0, CompareText("AB", "ABC") is -1, CompareText("ABD", "ABC") is 1.
  if (left.size() < right.size()) return -1;
  return 0;  // equal, or the right text is a prefix of the left one
}

bool TextMatches(std::string_view left, std::string_view right) {
  // "ABC" = "AB" holds, "AB" = "ABC" does not.
  return left.size() >= right.size() && left.compare(0, right.size(), right) == 0;
}

int CompareValues(const Value& left, const Value& right) {
  if (left.type() != right.type()) WrongKind("comparison of different kinds");
  switch (left.type()) {
    case Value::Type::kNil:
      return 0;
    case Value::Type::kCharacter:
      return CompareText(left.text(), right.text());
    case Value::Type::kNumeric:
      // Display width and decimals play no part; only the values count.
      return Sign(left.number() - right.number());
    case Value::Type::kDate:
      return left.date() < right.date() ? -1 : left.date() > right.date() ? 1 : 0;
    case Value::Type::kLogical:
      // .F. sorts before .T.
      return static_cast<int>(left.logical()) - static_cast<int>(right.logical());
    case Value::Type::kArray:
    case Value::Type::kObject:
      WrongKind("comparison of arrays or objects");
  }
  return 0;
}

bool ValuesEqual(const Value& left, const Value& right) {
  // NIL is handled first, so comparing it with another kind gives false instead of raising.
  if (left.is_nil() || right.is_nil()) return left.is_nil() && right.is_nil();
  if (left.is_character() && right.is_character()) return TextMatches(left.text(), right.text());
  // Arrays and objects are equal only when they are the same shared instance; equal contents are
  // not enough.
  if (left.is_array() && right.is_array()) return left.array_ptr() == right.array_ptr();
  if (left.is_object() && right.is_object()) return left.object_ptr() == right.object_ptr();
  // Mixed kinds, such as text against number, reach CompareValues and raise there.
  return CompareValues(left, right) == 0;
}

bool ValuesExactlyEqual(const Value& left, const Value& right) {
  // Only texts differ from `=`: "ABC" == "AB" is false.
  if (left.is_character() && right.is_character()) return left.text() == right.text();
  return ValuesEqual(left, right);
}

}  // namespace morvento::xbase
