// Index keys: the byte strings a tag orders with unsigned comparison. A key is built from the
// value of the tag's key expression:
//   character  the text's bytes, cut or blank-padded to the key length;
//   numeric    an 8-byte big-endian IEEE double made sortable (positive: sign bit set;
//              negative: every bit inverted), also for dates (the Julian day number);
//   integer    4 bytes, big-endian two's complement with the sign bit flipped (tags of
//              integer columns written with a key length of 4);
//   logical    the stored byte 'T' or 'F'.
// A tag on a nullable column (option kOptionNullable) puts one byte before the value: 0x80
// for a value, and a null key is all zero bytes.
#ifndef MORVENTO_XBASE_CDX_CDX_KEY_H_
#define MORVENTO_XBASE_CDX_CDX_KEY_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "xbase/core/value.h"

namespace morvento::xbase {

enum class CdxKeyType { kCharacter, kNumeric, kDate, kInteger, kLogical };

// The byte removed by trailing compression: blank for character keys, zero otherwise.
char CdxPadByte(CdxKeyType type);

std::string EncodeCharacterKey(std::string_view text, size_t key_length);
std::string EncodeDoubleKey(double value);
double DecodeDoubleKey(std::string_view key);  // key: 8 bytes
std::string EncodeIntegerKey(std::int32_t value);
std::int32_t DecodeIntegerKey(std::string_view key);  // key: 4 bytes

// The key of a value for a tag of the given key length and type. Numeric values take the
// 4-byte form when the type is kInteger, the 8-byte form otherwise; with nullable set, the
// key carries the null-indicator byte and a NIL value gives the null key. A value of the wrong
// kind raises RuntimeError.
std::string EncodeKey(const Value& value, CdxKeyType type, size_t key_length, bool nullable);

// The key type a value of this kind produces (character for text, date for dates ...).
CdxKeyType KeyTypeOf(const Value& value, size_t key_length);

// Readable form of a key for listings and error messages: the text for character keys, the
// number or Julian day for binary keys, hex bytes when the length does not fit the type.
std::string DescribeKey(std::string_view key, CdxKeyType type, bool nullable);

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CDX_CDX_KEY_H_
