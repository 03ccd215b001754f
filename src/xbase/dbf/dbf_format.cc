/*
 * Reads and writes the fixed part of a DBF table file: the 32-byte header, the 32-byte field
 * descriptors after it, and the little-endian integers inside them. DecodeDbfHeader gets the
 * header length from DbfHeaderLength, decodes descriptors up to the terminator, and checks two
 * things: the record length must equal one flag byte plus the field lengths, and the file must be
 * long enough for the record count. Any failure raises TableCorruption naming the file and a byte
 * offset. EncodeNewDbfHeader builds a header for a new table and computes the header and record
 * lengths itself.
 */
#include "xbase/dbf/dbf_format.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "xbase/dbf/table_error.h"

namespace morvento::xbase {

bool IsVisualVersion(std::uint8_t version) {
  return version == kDbfVersionVisual || version == kDbfVersionVisualAutoIncrement ||
         version == kDbfVersionVisualVarchar;
}

std::uint16_t LoadLE16(const std::uint8_t* p) {
  // Each byte is promoted to int before the shift, so no bits are lost, and the cast keeps the low
  // 16 bits. Example: bytes {0x41, 0x01} give 0x0141 = 321.
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t LoadLE32(const std::uint8_t* p) {
  // Each byte is widened to uint32 before shifting, because a promoted int byte of 0x80 or more
  // shifted by 24 would not fit in int.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t LoadLE64(const std::uint8_t* p) {
  // The eight bytes are read as two LE32 halves, low half first; the half at p + 4 supplies the
  // high 32 bits.
  return static_cast<std::uint64_t>(LoadLE32(p)) |
         (static_cast<std::uint64_t>(LoadLE32(p + 4)) << 32);
}
void StoreLE16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void StoreLE32(std::uint8_t* p, std::uint32_t v) {
  // Writes the least significant byte first, and the cast keeps the low eight bits of each shift.
  // Example: 0x12345678 is stored as 78 56 34 12.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void StoreLE64(std::uint8_t* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint8_t EncodeYearByte(std::uint8_t version, int year) {
  // For 2024 this gives 24 in a Visual-style file and 124 otherwise, and DecodeYear reads both
  // back as 2024: 24 is below 80, and 1900 + 124 = 2024.
  return static_cast<std::uint8_t>(IsVisualVersion(version) ? year % 100 : year - 1900);
}

std::size_t DbfHeaderLength(std::span<const std::uint8_t> first_bytes, const std::string& file) {
  // The fixed 32 bytes are needed before offset 8 can be read. The reported offset is the number
  // of bytes that were there.
  if (first_bytes.size() < kDbfHeaderSize) {
    throw TableCorruption(
        file, first_bytes.size(),
        "truncated header: " + std::to_string(first_bytes.size()) + " of 32 bytes");
  }
  // A stored length below 32, such as 0, is raised to 32 so that the fixed part still decodes. A
  // header that is really damaged then fails in the terminator search.
  return std::max<std::size_t>(kDbfHeaderSize, LoadLE16(&first_bytes[kDbfHeaderLengthOffset]));
}

namespace {

// Years below 80 in the year byte are read as 20xx: Visual-style files store year mod 100,
// the others year - 1900, and both meet here for the small values.
int DecodeYear(std::uint8_t year_byte) {
  // Examples: 5 reads as 2005, 99 as 1999, 124 as 2024.
  return year_byte < 80 ? 2000 + year_byte : 1900 + year_byte;
}

// Copies the raw descriptor so its reserved bytes survive. The name ends at the first NUL in the
// 11 name bytes, or uses all 11 if there is none, and trailing blanks are stripped. The record
// offset comes from the caller's running sum, never from descriptor bytes 12 to 15.
DbfField DecodeField(const std::uint8_t* d, std::uint32_t offset) {
  DbfField field;
  std::memcpy(field.raw, d, kDbfFieldSize);
  const auto* name_end = static_cast<const std::uint8_t*>(std::memchr(d, 0, kDbfFieldNameSize));
  const std::size_t name_length = name_end != nullptr ? name_end - d : kDbfFieldNameSize;
  field.name.assign(reinterpret_cast<const char*>(d), name_length);
  while (!field.name.empty() && field.name.back() == ' ') field.name.pop_back();
  field.type = static_cast<char>(d[kDbfFieldTypeOffset]);
  field.length = d[kDbfFieldLengthOffset];
  field.decimals = d[kDbfFieldDecimalsOffset];
  field.flags = d[kDbfFieldFlagsOffset];
  field.offset = offset;
  return field;
}

}  // namespace

DbfHeader DecodeDbfHeader(std::span<const std::uint8_t> bytes, std::uint64_t file_size,
                          const std::string& file) {
  // Only the first 32 bytes are guaranteed here. The fixed fields below need no more, and the full
  // length is checked after them.
  const std::size_t header_length = DbfHeaderLength(bytes, file);
  DbfHeader header;
  header.version = bytes[kDbfVersionOffset];
  header.update_year = DecodeYear(bytes[kDbfDateOffset]);
  header.update_month = bytes[kDbfDateOffset + 1];
  header.update_day = bytes[kDbfDateOffset + 2];
  header.record_count = LoadLE32(&bytes[kDbfRecordCountOffset]);
  header.header_length = static_cast<std::uint16_t>(header_length);
  header.record_length = LoadLE16(&bytes[kDbfRecordLengthOffset]);
  header.flags = bytes[kDbfFlagsOffset];
  header.code_page = bytes[kDbfCodePageOffset];

  // The buffer and the file must both reach header_length. The offset reported is the smaller of
  // the two sizes.
  if (bytes.size() < header_length || file_size < header_length) {
    throw TableCorruption(
        file, std::min<std::uint64_t>(bytes.size(), file_size),
        "truncated header: the header length is " + std::to_string(header_length) + " bytes");
  }
  // The field count is the number of descriptors before the terminator; the header length
  // cannot tell it, as writers pad the header differently.
  std::size_t pos = kDbfHeaderSize;
  // Starts at 1 because byte 0 of every record is the deletion flag. Example: fields C(10) and
  // N(5) get offsets 1 and 11, and offset ends at 16.
  std::uint32_t offset = 1;
  while (true) {
    if (pos >= header_length) {
      throw TableCorruption(file, pos, "the field list has no terminator");
    }
    if (bytes[pos] == kDbfFieldTerminator || bytes[pos] == kDbfFieldTerminatorLineFeed) break;
    // A descriptor that would cross the header end counts as a missing terminator, just like
    // running out of header before one.
    if (pos + kDbfFieldSize > header_length) {
      throw TableCorruption(file, pos, "the field list has no terminator");
    }
    DbfField field = DecodeField(&bytes[pos], offset);
    // A zero length is accepted only for type '0'. For any other type it would give the field no
    // bytes in the record.
    if (field.length == 0 && field.type != '0') {
      throw TableCorruption(file, pos + kDbfFieldLengthOffset,
                            "field " + field.name + " has length 0");
    }
    offset += field.length;
    header.fields.push_back(std::move(field));
    pos += kDbfFieldSize;
  }
  if (header.fields.empty()) throw TableCorruption(file, kDbfHeaderSize, "the table has no fields");
  // With fields of lengths 10 and 5, the stored record length must be exactly 16.
  if (offset != header.record_length) {
    throw TableCorruption(file, kDbfRecordLengthOffset,
                          "record length " + std::to_string(header.record_length) +
                              " is not 1 + the sum of the field lengths (" +
                              std::to_string(offset) + ")");
  }
  // Computed in 64 bits because a 32-bit count times a 16-bit record length can exceed 32 bits.
  // Bytes after the last record, such as the 0x1A mark, are allowed.
  const std::uint64_t needed =
      header_length + static_cast<std::uint64_t>(header.record_count) * header.record_length;
  if (needed > file_size) {
    throw TableCorruption(file, kDbfRecordCountOffset,
                          "record count " + std::to_string(header.record_count) + " needs " +
                              std::to_string(needed) + " bytes, the file has " +
                              std::to_string(file_size));
  }
  return header;
}

std::vector<std::uint8_t> EncodeNewDbfHeader(const DbfHeader& header) {
  // Fixed header, one descriptor per field, the terminator and one 0x00. Example: 3 fields give 32
  // + 96 + 2 = 130 bytes.
  const std::size_t length = kDbfHeaderSize + kDbfFieldSize * header.fields.size() + 2;
  std::vector<std::uint8_t> bytes(length, 0);
  bytes[kDbfVersionOffset] = header.version;
  bytes[kDbfDateOffset] = EncodeYearByte(header.version, header.update_year);
  bytes[kDbfDateOffset + 1] = static_cast<std::uint8_t>(header.update_month);
  bytes[kDbfDateOffset + 2] = static_cast<std::uint8_t>(header.update_day);
  StoreLE32(&bytes[kDbfRecordCountOffset], header.record_count);
  StoreLE16(&bytes[kDbfHeaderLengthOffset], static_cast<std::uint16_t>(length));
  // The record length is recomputed from the field lengths. DbfField::offset is not used, and
  // descriptor bytes 12 to 15 stay zero.
  std::uint32_t record_length = 1;
  for (const DbfField& field : header.fields) record_length += field.length;
  StoreLE16(&bytes[kDbfRecordLengthOffset], static_cast<std::uint16_t>(record_length));
  bytes[kDbfFlagsOffset] = header.flags;
  bytes[kDbfCodePageOffset] = header.code_page;
  std::size_t pos = kDbfHeaderSize;
  for (const DbfField& field : header.fields) {
    // At most 10 name bytes are copied, so the zero-filled rest pads the name and byte 10 of the
    // name area is always NUL.
    std::memcpy(&bytes[pos], field.name.data(),
                std::min(field.name.size(), kDbfMaxFieldNameLength));
    bytes[pos + kDbfFieldTypeOffset] = static_cast<std::uint8_t>(field.type);
    bytes[pos + kDbfFieldLengthOffset] = field.length;
    bytes[pos + kDbfFieldDecimalsOffset] = field.decimals;
    bytes[pos + kDbfFieldFlagsOffset] = field.flags;
    pos += kDbfFieldSize;
  }
  bytes[pos] = kDbfFieldTerminator;  // then one 0x00, already there
  return bytes;
}

}  // namespace morvento::xbase
