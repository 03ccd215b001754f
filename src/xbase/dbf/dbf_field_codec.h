// Field values in their record bytes, and back. What each type reads as:
//   C          text bytes as stored, trailing blanks kept
//   N, F       Numeric with the field's width and decimals; blanks read as 0
//   I, +       Numeric width 10, 0 decimals (int32 LE)
//   B          Numeric width 20, the field's decimals (IEEE double LE)
//   Y          Numeric width 20, 4 decimals (int64 LE, value x 10000)
//   D          Date; blanks or an impossible date read as the empty date
//   L          true for T t Y y, false otherwise (blank and '?' included)
//   T          text "yyyymmddhhmmss" (14 blanks when empty): the runtime value has no date-time
//              kind, and the text keeps the whole value and sorts in time order. Stored as
//              uint32 LE Julian day + uint32 LE milliseconds since midnight; seconds are
//              rounded to the nearest. A Date is accepted on write as that day at 00:00:00.
//   M, G, P, W the block number of the memo file (10 ASCII digits, right-aligned, or uint32
//              LE in 4-byte fields); the table reads and writes the memo text itself.
//   others     the stored bytes as text.
#ifndef MORVENTO_XBASE_DBF_DBF_FIELD_CODEC_H_
#define MORVENTO_XBASE_DBF_DBF_FIELD_CODEC_H_

#include <cstdint>
#include <span>
#include <string>

#include "xbase/core/value.h"
#include "xbase/dbf/dbf_format.h"

namespace morvento::xbase {

// Decodes a field that is not a memo. `bytes` has exactly field.length bytes.
Value DecodeFieldValue(const DbfField& field, std::span<const std::uint8_t> bytes);

// Encodes `value` into the field's bytes. A value of the wrong kind raises TableError
// "Data type error"; a number too large for an I or Y field raises "Data width error". An N
// value too wide for its field is stored as asterisks, as the runtime stores it.
void EncodeFieldValue(const DbfField& field, const Value& value, std::span<std::uint8_t> bytes);

// The memo block number a memo field holds; 0 for none. Raises TableCorruption (naming `file`
// and `offset`) when the 10-byte form holds something other than blanks and digits.
std::uint32_t DecodeMemoBlock(const DbfField& field, std::span<const std::uint8_t> bytes,
                              const std::string& file, std::uint64_t offset);
void EncodeMemoBlock(const DbfField& field, std::uint32_t block, std::span<std::uint8_t> bytes);

// The empty value a field reads as in a blank record (and at end of file).
Value EmptyFieldValue(const DbfField& field);

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_DBF_DBF_FIELD_CODEC_H_
