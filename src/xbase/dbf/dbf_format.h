// The byte layout of a DBF table file. All integers are little-endian.
//
// Header, 32 bytes at offset 0:
//   off size meaning
//     0    1  version byte (0x03 plain, 0x83 with DBT memo, 0xF5 with FPT memo,
//             0x30/0x31/0x32 Visual-style with 4-byte memo pointers and a backlink)
//     1    3  last update: year byte, month, day (year - 1900, or year mod 100 in
//             Visual-style files)
//     4    4  record count
//     8    2  header length = offset of record 1
//    10    2  record length, deletion flag included
//    12   16  reserved, kept as found
//    28    1  table flags (0x01 structural index, 0x02 memo, 0x04 database container)
//    29    1  code page mark (0x03 = Windows-1252)
//    30    2  reserved
//    32 32*n  field descriptors, then the terminator 0x0D; Visual-style files follow it with
//             a 263-byte backlink, others with nothing or one 0x00.
// Field descriptor, 32 bytes:
//     0   11  name, ASCII, NUL-padded
//    11    1  type letter
//    12    4  offset inside the record (Visual-style files only; recomputed, never trusted)
//    16    1  length
//    17    1  decimals
//    18    1  field flags (0x01 system, 0x02 nullable, 0x04 binary)
//    19   13  autoincrement next value and step, reserved; kept as found
// Records follow the header: one flag byte (' ' live, '*' deleted) and the fields in
// descriptor order. Record i (from 1) starts at header length + (i - 1) * record length. The
// header record count is the only end of the table; an end-of-file byte 0x1A may follow.
#ifndef MORVENTO_XBASE_DBF_DBF_FORMAT_H_
#define MORVENTO_XBASE_DBF_DBF_FORMAT_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace morvento::xbase {

inline constexpr std::size_t kDbfHeaderSize = 32;
inline constexpr std::size_t kDbfFieldSize = 32;
inline constexpr std::size_t kDbfFieldNameSize = 11;
inline constexpr std::size_t kDbfMaxFieldNameLength = 10;
inline constexpr std::size_t kDbfBacklinkSize = 263;
inline constexpr std::uint8_t kDbfFieldTerminator = 0x0D;
// Some old writers ended the field list with 0x0A instead (a FoxPro file of 1997 does);
// readers accept it, writers always write 0x0D.
inline constexpr std::uint8_t kDbfFieldTerminatorLineFeed = 0x0A;
inline constexpr std::uint8_t kDbfEndOfFile = 0x1A;
inline constexpr char kDbfLiveFlag = ' ';
inline constexpr char kDbfDeletedFlag = '*';

// Header offsets.
inline constexpr std::size_t kDbfVersionOffset = 0;
inline constexpr std::size_t kDbfDateOffset = 1;
inline constexpr std::size_t kDbfRecordCountOffset = 4;
inline constexpr std::size_t kDbfHeaderLengthOffset = 8;
inline constexpr std::size_t kDbfRecordLengthOffset = 10;
inline constexpr std::size_t kDbfFlagsOffset = 28;
inline constexpr std::size_t kDbfCodePageOffset = 29;

// Field descriptor offsets.
inline constexpr std::size_t kDbfFieldTypeOffset = 11;
inline constexpr std::size_t kDbfFieldDisplacementOffset = 12;
inline constexpr std::size_t kDbfFieldLengthOffset = 16;
inline constexpr std::size_t kDbfFieldDecimalsOffset = 17;
inline constexpr std::size_t kDbfFieldFlagsOffset = 18;

// Version bytes.
inline constexpr std::uint8_t kDbfVersionPlain = 0x03;
inline constexpr std::uint8_t kDbfVersionDbtMemo = 0x83;
inline constexpr std::uint8_t kDbfVersionVisual = 0x30;
inline constexpr std::uint8_t kDbfVersionVisualAutoIncrement = 0x31;
inline constexpr std::uint8_t kDbfVersionVisualVarchar = 0x32;
inline constexpr std::uint8_t kDbfVersionFptMemo = 0xF5;

// Table flags and code page marks.
inline constexpr std::uint8_t kDbfFlagStructuralIndex = 0x01;
inline constexpr std::uint8_t kDbfFlagMemo = 0x02;
inline constexpr std::uint8_t kDbfCodePageWindows1252 = 0x03;

// Field flags.
inline constexpr std::uint8_t kDbfFieldFlagSystem = 0x01;
inline constexpr std::uint8_t kDbfFieldFlagNullable = 0x02;

// Lengths fixed by the field type.
inline constexpr std::uint8_t kDbfMemoPointerTextLength = 10;
inline constexpr std::uint8_t kDbfMemoPointerBinaryLength = 4;

// True for the version bytes of the Visual-style family: 4-byte memo pointers, a 263-byte
// backlink after the terminator, the year stored modulo 100.
bool IsVisualVersion(std::uint8_t version);

struct DbfField {
  std::string name;  // upper case as stored, without the NULs
  char type = 'C';
  std::uint8_t length = 0;
  std::uint8_t decimals = 0;
  std::uint8_t flags = 0;
  std::uint32_t offset = 0;  // inside the record, computed by summing lengths (flag byte = 0)
  std::uint8_t raw[kDbfFieldSize] = {};  // the descriptor as read, kept for reserved bytes

  bool is_memo() const { return type == 'M' || type == 'G' || type == 'P' || type == 'W'; }
  bool is_nullable() const { return (flags & kDbfFieldFlagNullable) != 0; }
  bool is_system() const { return (flags & kDbfFieldFlagSystem) != 0; }
};

struct DbfHeader {
  std::uint8_t version = kDbfVersionPlain;
  int update_year = 0;  // full year as decoded
  int update_month = 0;
  int update_day = 0;
  std::uint32_t record_count = 0;
  std::uint16_t header_length = 0;
  std::uint16_t record_length = 0;
  std::uint8_t flags = 0;
  std::uint8_t code_page = 0;
  std::vector<DbfField> fields;
};

// Decodes the header and field descriptors from the first bytes of a file. `bytes` holds the
// whole header (or as much of the file as there is); `file_size` lets the decoder check the
// record count against the file. Raises TableCorruption naming `file` on any damage: a
// truncated header, a field list without terminator, a record length that is not the sum of
// the field lengths, a record count larger than the file holds.
DbfHeader DecodeDbfHeader(std::span<const std::uint8_t> bytes, std::uint64_t file_size,
                          const std::string& file);

// How many header bytes DecodeDbfHeader needs: the header length stored at offset 8 (at least
// 32). Raises TableCorruption when fewer than 32 bytes are given.
std::size_t DbfHeaderLength(std::span<const std::uint8_t> first_bytes, const std::string& file);

// Encodes a fresh header for `fields` (offsets are computed here) in the layout the engine
// writes for new files: no backlink, one 0x00 after the terminator.
std::vector<std::uint8_t> EncodeNewDbfHeader(const DbfHeader& header);

// The year byte for a file of this version.
std::uint8_t EncodeYearByte(std::uint8_t version, int year);

// Little-endian helpers.
std::uint16_t LoadLE16(const std::uint8_t* p);
std::uint32_t LoadLE32(const std::uint8_t* p);
std::uint64_t LoadLE64(const std::uint8_t* p);
void StoreLE16(std::uint8_t* p, std::uint16_t v);
void StoreLE32(std::uint8_t* p, std::uint32_t v);
void StoreLE64(std::uint8_t* p, std::uint64_t v);

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_DBF_DBF_FORMAT_H_
