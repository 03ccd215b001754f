// Byte layout of the CDX compound index: a file of 512-byte pages in which every pointer is a
// byte offset from the start of the file. Integers in headers and node headers are
// little-endian; the record number and child pointer of an interior entry are big-endian; keys
// are byte strings ordered by unsigned comparison, ties broken by ascending record number.
//
// File header and tag header (1024 bytes; the file header heads the tag directory, an index
// whose keys are tag names and whose "record numbers" are tag header offsets):
//
//   off  size  meaning
//     0     4  offset of the root node
//     4     4  offset of the first free page (0 or 0xFFFFFFFF: none)
//     8     4  change counter, big-endian (file header only; see cdx_lock.h)
//    12     2  key length K (tag directory: 10)
//    14     1  options (kOption* below)
//    15     1  signature (kept as found)
//    16   478  written by other programs with statistics; kept as found
//   494     8  collating sequence name, NUL padded; all zero = binary (MACHINE)
//   502     2  order: 0 ascending, 1 descending
//   504     2  total expression length
//   506     2  FOR expression length including its NUL (1 when there is none)
//   508     2  reserved
//   510     2  key expression length including its NUL
//   512   512  expression pool: key expression, NUL, FOR expression, NUL
//
// Node header, both kinds (12 bytes):
//
//   off  size  meaning
//     0     2  attributes: +1 root, +2 leaf; other bits are kept as found
//     2     2  number of entries n
//     4     4  left sibling offset (0xFFFFFFFF: none)
//     8     4  right sibling offset (0xFFFFFFFF: none)
//
// Interior node: from offset 12, n entries of K key bytes, big-endian record number and
// big-endian child offset; each entry equals the last (highest) key of its child's subtree.
//
// Leaf node, after the node header:
//
//   off  size  meaning
//    12     2  free bytes in the 488-byte entry area
//    14     4  record number mask (2^RB - 1)
//    18     1  duplicate count mask (2^DB - 1)
//    19     1  trailing count mask (2^TB - 1)
//    20     1  RB, bits of the record number
//    21     1  DB, bits of the duplicate count
//    22     1  TB, bits of the trailing count
//    23     1  E, bytes per entry
//    24   488  E-byte little-endian entries from the front, key bytes from the back
//
// Entry i holds recno | dup << RB | trail << (RB + DB): the key is dup bytes of the previous
// key, then K - dup - trail new bytes (stored backwards from the page end, one key after the
// other), then trail pad bytes (blank for character keys, zero for binary keys).
#ifndef MORVENTO_XBASE_CDX_CDX_FORMAT_H_
#define MORVENTO_XBASE_CDX_CDX_FORMAT_H_

#include <cstddef>
#include <cstdint>

namespace morvento::xbase::cdx {

inline constexpr std::uint32_t kPageSize = 512;
inline constexpr std::uint32_t kHeaderSize = 1024;
inline constexpr std::uint32_t kNoPage = 0xFFFFFFFF;

// Header fields.
inline constexpr size_t kHeaderRoot = 0;
inline constexpr size_t kHeaderFreeList = 4;
inline constexpr size_t kHeaderChangeCounter = 8;
inline constexpr size_t kHeaderKeyLength = 12;
inline constexpr size_t kHeaderOptions = 14;
inline constexpr size_t kHeaderSignature = 15;
inline constexpr size_t kHeaderCollation = 494;
inline constexpr size_t kHeaderCollationSize = 8;
inline constexpr size_t kHeaderOrder = 502;
inline constexpr size_t kHeaderTotalExpressionLength = 504;
inline constexpr size_t kHeaderForLength = 506;
inline constexpr size_t kHeaderKeyExpressionLength = 510;
inline constexpr size_t kHeaderPool = 512;
inline constexpr size_t kHeaderPoolSize = 512;

// Options byte.
inline constexpr std::uint8_t kOptionUnique = 0x01;
inline constexpr std::uint8_t kOptionNullable = 0x02;
inline constexpr std::uint8_t kOptionCandidate = 0x04;
inline constexpr std::uint8_t kOptionHasFor = 0x08;
inline constexpr std::uint8_t kOptionCompact = 0x20;
inline constexpr std::uint8_t kOptionCompound = 0x40;
inline constexpr std::uint8_t kOptionDirectory = 0x80;
// What we write: a compact tag of a compound file, and the directory header.
inline constexpr std::uint8_t kOptionsNewTag = kOptionCompact | kOptionCompound;
inline constexpr std::uint8_t kOptionsDirectory =
    kOptionCompact | kOptionCompound | kOptionDirectory;

// Tag directory: keys are upper-case tag names blank-padded to this length.
inline constexpr std::uint16_t kTagNameLength = 10;
inline constexpr std::uint16_t kMaxKeyLength = 240;

// Node header.
inline constexpr size_t kNodeAttributes = 0;
inline constexpr size_t kNodeCount = 2;
inline constexpr size_t kNodeLeft = 4;
inline constexpr size_t kNodeRight = 8;
inline constexpr size_t kNodeHeaderSize = 12;
inline constexpr std::uint16_t kAttributeRoot = 0x01;
inline constexpr std::uint16_t kAttributeLeaf = 0x02;

// Interior node: entries of K + 8 bytes from offset 12.
inline constexpr size_t kInteriorArea = kPageSize - kNodeHeaderSize;  // 500

// Leaf node.
inline constexpr size_t kLeafFree = 12;
inline constexpr size_t kLeafRecordMask = 14;
inline constexpr size_t kLeafDupMask = 18;
inline constexpr size_t kLeafTrailMask = 19;
inline constexpr size_t kLeafRecordBits = 20;
inline constexpr size_t kLeafDupBits = 21;
inline constexpr size_t kLeafTrailBits = 22;
inline constexpr size_t kLeafEntryBytes = 23;
inline constexpr size_t kLeafHeaderSize = 24;
inline constexpr size_t kLeafArea = kPageSize - kLeafHeaderSize;  // 488
// Widths of the fields of a leaf entry. A duplicate or trailing count runs from 0 to the key
// length (1..240): it takes 1 to 8 bits, and its mask is one byte. The record field takes the
// rest of the entry and may be wider than 32 bits (a 5-byte entry beside two 3-bit counts gives
// 34); the 4-byte record mask keeps the value. Within these bounds the record field and the
// duplicate count end before bit 63 of an entry of at most 8 bytes, so every shift that reads
// a field stays below 64.
inline constexpr unsigned kLeafMinCountBits = 1;
inline constexpr unsigned kLeafMaxCountBits = 8;
inline constexpr unsigned kLeafMaxEntryBytes = 8;

// Pad bytes removed by trailing compression.
inline constexpr char kCharacterPad = ' ';
inline constexpr char kBinaryPad = '\0';

inline std::uint16_t GetU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t GetU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::uint32_t GetU32Be(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}
inline void PutU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void PutU32Be(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

}  // namespace morvento::xbase::cdx

#endif  // MORVENTO_XBASE_CDX_CDX_FORMAT_H_
