/*
 * Turns values into byte strings whose unsigned byte order is the order of the values, and turns
 * such keys back into readable text. EncodeKey picks an encoder by the tag's key type: character,
 * double (numbers and dates) or integer. For a nullable tag it adds the prefix byte and recurses
 * with one byte less. DescribeKey undoes that path for listings and shows hex when a key's length
 * does not fit its type.
 */
#include "xbase/cdx/cdx_key.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "xbase/cdx/cdx_error.h"
#include "xbase/cdx/cdx_format.h"
#include "xbase/core/number_format.h"

namespace morvento::xbase {

namespace {

// Marks a present value in a nullable key; a null key starts with zero, so nulls sort before every
// value.
constexpr std::uint8_t kValuePrefix = 0x80;
constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
constexpr size_t kDoubleKeyLength = 8;
constexpr size_t kIntegerKeyLength = 4;

std::string HexBytes(std::string_view bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    out += buf;
  }
  return out;
}

}  // namespace

char CdxPadByte(CdxKeyType type) {
  return type == CdxKeyType::kCharacter ? cdx::kCharacterPad : cdx::kBinaryPad;
}

std::string EncodeCharacterKey(std::string_view text, size_t key_length) {
  std::string key(text.substr(0, key_length));
  key.resize(key_length, cdx::kCharacterPad);
  return key;
}

std::string EncodeDoubleKey(double value) {
  // -0.0 == 0 holds, so this assignment turns negative zero into positive zero.
  if (value == 0) value = 0;  // -0.0 and 0.0 are one key
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  // Example: 1.0 is 0x3FF0..., so setting the sign bit gives 0xBFF0...; -1.0 is 0xBFF0..., and
  // inverting gives 0x400F.... Negatives sort below positives, and larger negatives sort lower.
  bits = (bits & kSignBit) ? ~bits : (bits | kSignBit);
  std::string key(kDoubleKeyLength, '\0');
  for (size_t i = 0; i < kDoubleKeyLength; ++i) {
    // Most significant byte first, so byte comparison follows numeric order.
    key[i] = static_cast<char>(bits >> (56 - 8 * i));
  }
  return key;
}

double DecodeDoubleKey(std::string_view key) {
  std::uint64_t bits = 0;
  for (size_t i = 0; i < kDoubleKeyLength && i < key.size(); ++i) {
    bits = bits << 8 | static_cast<std::uint8_t>(key[i]);
  }
  // Reverses the mapping above: a set top bit means the value was positive.
  bits = (bits & kSignBit) ? (bits & ~kSignBit) : ~bits;
  return std::bit_cast<double>(bits);
}

std::string EncodeIntegerKey(std::int32_t value) {
  // Flipping the sign bit maps INT32_MIN to 0, -1 to 0x7FFFFFFF and 0 to 0x80000000, so unsigned
  // order equals signed order.
  const std::uint32_t bits = static_cast<std::uint32_t>(value) ^ 0x80000000u;
  std::string key(kIntegerKeyLength, '\0');
  cdx::PutU32Be(reinterpret_cast<std::uint8_t*>(key.data()), bits);
  return key;
}

std::int32_t DecodeIntegerKey(std::string_view key) {
  if (key.size() < kIntegerKeyLength) return 0;
  const std::uint32_t bits = cdx::GetU32Be(reinterpret_cast<const std::uint8_t*>(key.data()));
  return static_cast<std::int32_t>(bits ^ 0x80000000u);
}

CdxKeyType KeyTypeOf(const Value& value, size_t key_length) {
  switch (value.type()) {
    case Value::Type::kNumeric:
      return key_length == kIntegerKeyLength ? CdxKeyType::kInteger : CdxKeyType::kNumeric;
    case Value::Type::kDate:
      return CdxKeyType::kDate;
    case Value::Type::kLogical:
      return CdxKeyType::kLogical;
    default:
      return CdxKeyType::kCharacter;
  }
}

std::string EncodeKey(const Value& value, CdxKeyType type, size_t key_length, bool nullable) {
  if (nullable) {
    if (key_length == 0) throw RuntimeError("Invalid key length", kCdxSubsystem, "0");
    // The null key fills the whole key length with zero bytes, prefix included.
    if (value.is_nil()) return std::string(key_length, '\0');
    // The value gets key_length - 1 bytes, so prefix plus value is still key_length.
    return std::string(1, static_cast<char>(kValuePrefix)) +
           EncodeKey(value, type, key_length - 1, false);
  }
  std::string key;
  switch (type) {
    case CdxKeyType::kCharacter:
      return EncodeCharacterKey(value.text(), key_length);
    case CdxKeyType::kNumeric:
      key = EncodeDoubleKey(value.number());
      break;
    case CdxKeyType::kDate:
      key = EncodeDoubleKey(static_cast<double>(value.date().julian()));
      break;
    case CdxKeyType::kInteger:
      // An integer column cannot hold more; clamping keeps the conversion defined.
      key = EncodeIntegerKey(static_cast<std::int32_t>(
          std::clamp(value.number(), double{INT32_MIN}, double{INT32_MAX})));
      break;
    case CdxKeyType::kLogical:
      key = value.logical() ? "T" : "F";
      break;
  }
  // Only binary kinds get here: a numeric key with key_length 4 fails, because the double form is
  // 8 bytes.
  if (key.size() != key_length) {
    throw RuntimeError("Key length does not match the key type", kCdxSubsystem,
                       std::to_string(key_length));
  }
  return key;
}

std::string DescribeKey(std::string_view key, CdxKeyType type, bool nullable) {
  if (nullable) {
    // A key that does not start with the value prefix, an empty one included, is shown as null.
    if (key.empty() || static_cast<std::uint8_t>(key[0]) != kValuePrefix) return ".NULL.";
    key.remove_prefix(1);
  }
  switch (type) {
    case CdxKeyType::kCharacter:
    case CdxKeyType::kLogical:
      return std::string(key);
    case CdxKeyType::kNumeric:
    case CdxKeyType::kDate:
      if (key.size() != kDoubleKeyLength) break;
      return FormatNumberTrimmed(DecodeDoubleKey(key), 20, type == CdxKeyType::kDate ? 0 : 6);
    case CdxKeyType::kInteger:
      if (key.size() != kIntegerKeyLength) break;
      return std::to_string(DecodeIntegerKey(key));
  }
  // Reached through the breaks above when a binary key's length does not fit its type.
  return HexBytes(key);
}

}  // namespace morvento::xbase
