#include "xbase/cdx/cdx_page.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "xbase/cdx/cdx_error.h"

namespace morvento::xbase {

using namespace cdx;

namespace {

bool ValidPagePointer(std::uint32_t offset) {
  return offset == kNoPage || (offset % kPageSize == 0 && offset >= kHeaderSize);
}

// Bit widths and entry size of a leaf: duplicate and trailing counts take as many bits as the
// key length needs; the record number takes what remains of the smallest whole entry size.
struct LeafBits {
  unsigned record_bits;
  unsigned count_bits;
  unsigned entry_bytes;
};

LeafBits BitsFor(std::uint32_t max_record, std::uint16_t key_length) {
  const unsigned count_bits = std::bit_width(key_length);
  const unsigned needed = std::bit_width(max_record) + 2 * count_bits;
  const unsigned entry_bytes = std::max(1u, (needed + 7) / 8);
  return {entry_bytes * 8 - 2 * count_bits, count_bits, entry_bytes};
}

std::uint64_t Mask(unsigned bits) {
  return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
}

// Leading bytes shared with the previous key and trailing pad bytes of one compressed key.
// The shared bytes never reach past the bytes the previous entry stores, its trailing pad
// excluded: readers that rebuild the previous key without its pad read ours too. (Reading
// accepts both forms.)
struct Compression {
  size_t dup;
  size_t trail;
};

// Number of bytes at the end of `key` equal to `pad`, and of leading bytes `a` and `b` share.
// Both run on every key of a leaf each time it is packed, so they compare eight bytes at a
// time.
size_t TrailingPad(std::string_view key, char pad) {
  const std::uint64_t pads = std::uint64_t{static_cast<std::uint8_t>(pad)} * 0x0101010101010101u;
  size_t end = key.size();
  while (end >= 8) {
    std::uint64_t word;
    std::memcpy(&word, key.data() + end - 8, 8);
    if (const std::uint64_t differ = word ^ pads; differ != 0) {
      // Little- or big-endian, the last byte of the key is the highest or lowest byte.
      const int same = std::endian::native == std::endian::little ? std::countl_zero(differ) / 8
                                                                  : std::countr_zero(differ) / 8;
      return key.size() - end + static_cast<size_t>(same);
    }
    end -= 8;
  }
  while (end > 0 && key[end - 1] == pad) --end;
  return key.size() - end;
}

size_t CommonPrefix(std::string_view a, std::string_view b) {
  const size_t limit = std::min(a.size(), b.size());
  size_t i = 0;
  for (; i + 8 <= limit; i += 8) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (const std::uint64_t differ = x ^ y; differ != 0) {
      const int same = std::endian::native == std::endian::little ? std::countr_zero(differ) / 8
                                                                  : std::countl_zero(differ) / 8;
      return i + static_cast<size_t>(same);
    }
  }
  while (i < limit && a[i] == b[i]) ++i;
  return i;
}

Compression Compress(std::string_view key, std::string_view previous_stored, char pad) {
  const size_t trail = TrailingPad(key, pad);
  return {CommonPrefix(key.substr(0, key.size() - trail), previous_stored), trail};
}

// Walks the keys of a leaf in order with what each one stores.
class LeafCompressor {
 public:
  explicit LeafCompressor(char pad) : pad_(pad) {}
  Compression Next(std::string_view key) {
    const Compression c = Compress(key, previous_stored_, pad_);
    previous_stored_ = key.substr(0, key.size() - c.trail);
    return c;
  }

 private:
  char pad_;
  std::string_view previous_stored_;
};

std::uint32_t MaxRecord(std::span<const CdxEntry> entries) {
  std::uint32_t max_record = 0;
  for (const CdxEntry& e : entries) max_record = std::max(max_record, e.record);
  return max_record;
}

// Whether the entries of `first` followed by those of `second` fit in one leaf, compressed as
// EncodeLeaf would store them. Stops as soon as the bytes counted so far overflow the leaf:
// the entry size only grows with more record numbers, so the count is a lower bound.
bool LeafFits(std::span<const CdxEntry> first, std::span<const CdxEntry> second,
              const CdxKeyFormat& format) {
  const size_t entry_bytes =
      BitsFor(std::max(MaxRecord(first), MaxRecord(second)), format.key_length).entry_bytes;
  if ((first.size() + second.size()) * entry_bytes > kLeafArea) return false;
  size_t used = (first.size() + second.size()) * entry_bytes;
  LeafCompressor compressor(format.pad);
  for (const std::span<const CdxEntry> part : {first, second}) {
    for (const CdxEntry& e : part) {
      const Compression c = compressor.Next(e.key);
      used += format.key_length - c.dup - c.trail;
      if (used > kLeafArea) return false;
    }
  }
  return true;
}

void DecodeInterior(const std::uint8_t* p, CdxNode& node, size_t count, const CdxKeyFormat& format,
                    const std::string& file, std::uint32_t offset) {
  const size_t k = format.key_length;
  if (count == 0) throw CdxCorruption(file, offset, "interior node without entries");
  if (count > InteriorCapacity(format.key_length)) {
    throw CdxCorruption(file, offset, "interior node claims " + std::to_string(count) + " keys");
  }
  node.entries.resize(count);
  const std::uint8_t* e = p + kNodeHeaderSize;
  for (CdxEntry& entry : node.entries) {
    entry.key.assign(reinterpret_cast<const char*>(e), k);
    entry.record = GetU32Be(e + k);
    entry.child = GetU32Be(e + k + 4);
    if (!ValidPagePointer(entry.child) || entry.child == kNoPage) {
      throw CdxCorruption(file, offset, "child pointer " + std::to_string(entry.child));
    }
    e += k + 8;
  }
}

void DecodeLeaf(const std::uint8_t* p, CdxNode& node, size_t count, const CdxKeyFormat& format,
                const std::string& file, std::uint32_t offset) {
  const unsigned record_bits = p[kLeafRecordBits];
  const unsigned dup_bits = p[kLeafDupBits];
  const unsigned trail_bits = p[kLeafTrailBits];
  const unsigned entry_bytes = p[kLeafEntryBytes];
  // The widths come from the page: bounded here, the shifts below never reach 64 bits.
  auto count_width_ok = [](unsigned bits) {
    return bits >= kLeafMinCountBits && bits <= kLeafMaxCountBits;
  };
  if (entry_bytes == 0 || entry_bytes > kLeafMaxEntryBytes || !count_width_ok(dup_bits) ||
      !count_width_ok(trail_bits) || record_bits + dup_bits + trail_bits > entry_bytes * 8) {
    throw CdxCorruption(file, offset,
                        "impossible leaf bit widths " + std::to_string(record_bits) + "/" +
                            std::to_string(dup_bits) + "/" + std::to_string(trail_bits) + " in " +
                            std::to_string(entry_bytes) + " bytes");
  }
  if (count * entry_bytes > kLeafArea) {
    throw CdxCorruption(file, offset, "leaf claims " + std::to_string(count) + " keys");
  }
  const std::uint64_t record_mask = GetU32(p + kLeafRecordMask);
  const std::uint64_t dup_mask = p[kLeafDupMask];
  const std::uint64_t trail_mask = p[kLeafTrailMask];
  const size_t k = format.key_length;
  const std::uint8_t* entry_end = p + kLeafHeaderSize + count * entry_bytes;
  const std::uint8_t* cursor = p + kPageSize;  // key bytes are taken backwards from the page end
  node.entries.resize(count);
  std::string_view previous;
  for (size_t i = 0; i < count; ++i) {
    std::uint64_t v = 0;
    const std::uint8_t* e = p + kLeafHeaderSize + i * entry_bytes;
    for (unsigned b = 0; b < entry_bytes; ++b) v |= std::uint64_t{e[b]} << (8 * b);
    const size_t dup = (v >> record_bits) & dup_mask;
    const size_t trail = (v >> (record_bits + dup_bits)) & trail_mask;
    if (dup > previous.size() || dup + trail > k) {
      throw CdxCorruption(file, offset, "compressed key " + std::to_string(i) + " overruns");
    }
    const size_t fresh = k - dup - trail;
    if (static_cast<size_t>(cursor - entry_end) < fresh) {
      throw CdxCorruption(file, offset, "key bytes of key " + std::to_string(i) + " overlap");
    }
    cursor -= fresh;
    std::string& key = node.entries[i].key;
    key.reserve(k);
    key.assign(previous.substr(0, dup));
    key.append(reinterpret_cast<const char*>(cursor), fresh);
    key.append(trail, format.pad);
    node.entries[i].record = static_cast<std::uint32_t>(v & record_mask);
    previous = key;
  }
}

// Packs the leaf in one pass; false (the page half written) when its keys overrun the
// entries, that is when the node does not fit in one page.
bool EncodeLeaf(const CdxNode& node, const CdxKeyFormat& format, std::uint8_t* p) {
  const LeafBits bits = BitsFor(MaxRecord(node.entries), format.key_length);
  if (node.entries.size() * bits.entry_bytes > kLeafArea) return false;
  std::uint8_t* entry = p + kLeafHeaderSize;
  std::uint8_t* const entries_end = entry + node.entries.size() * bits.entry_bytes;
  std::uint8_t* cursor = p + kPageSize;
  LeafCompressor compressor(format.pad);
  for (const CdxEntry& e : node.entries) {
    const Compression c = compressor.Next(e.key);
    const size_t fresh = format.key_length - c.dup - c.trail;
    if (static_cast<size_t>(cursor - entries_end) < fresh) return false;
    cursor -= fresh;
    std::memcpy(cursor, e.key.data() + c.dup, fresh);
    const std::uint64_t v = e.record | std::uint64_t{c.dup} << bits.record_bits |
                            std::uint64_t{c.trail} << (bits.record_bits + bits.count_bits);
    for (unsigned b = 0; b < bits.entry_bytes; ++b)
      *entry++ = static_cast<std::uint8_t>(v >> (8 * b));
  }
  PutU16(p + kLeafFree, static_cast<std::uint16_t>(cursor - entry));
  PutU32(p + kLeafRecordMask, static_cast<std::uint32_t>(Mask(std::min(bits.record_bits, 32u))));
  p[kLeafDupMask] = static_cast<std::uint8_t>(Mask(bits.count_bits));
  p[kLeafTrailMask] = static_cast<std::uint8_t>(Mask(bits.count_bits));
  p[kLeafRecordBits] = static_cast<std::uint8_t>(bits.record_bits);
  p[kLeafDupBits] = static_cast<std::uint8_t>(bits.count_bits);
  p[kLeafTrailBits] = static_cast<std::uint8_t>(bits.count_bits);
  p[kLeafEntryBytes] = static_cast<std::uint8_t>(bits.entry_bytes);
  return true;
}

void EncodeInterior(const CdxNode& node, const CdxKeyFormat& format, std::uint8_t* p) {
  std::uint8_t* e = p + kNodeHeaderSize;
  for (const CdxEntry& entry : node.entries) {
    std::memcpy(e, entry.key.data(), format.key_length);
    PutU32Be(e + format.key_length, entry.record);
    PutU32Be(e + format.key_length + 4, entry.child);
    e += format.key_length + 8;
  }
}

}  // namespace

size_t InteriorCapacity(std::uint16_t key_length) { return kInteriorArea / (key_length + 8u); }

int CompareEntries(std::string_view a_key, std::uint32_t a_record, std::string_view b_key,
                   std::uint32_t b_record) {
  if (const int c = a_key.compare(b_key); c != 0) return c < 0 ? -1 : 1;
  return a_record < b_record ? -1 : (a_record > b_record ? 1 : 0);
}

CdxNode DecodeNode(std::span<const std::uint8_t> page, const CdxKeyFormat& format,
                   const std::string& file, std::uint32_t offset) {
  if (page.size() < kPageSize) throw CdxCorruption(file, offset, "truncated node");
  const std::uint8_t* p = page.data();
  CdxNode node;
  node.attributes = GetU16(p + kNodeAttributes);
  node.left = GetU32(p + kNodeLeft);
  node.right = GetU32(p + kNodeRight);
  if (!ValidPagePointer(node.left) || !ValidPagePointer(node.right)) {
    throw CdxCorruption(file, offset, "sibling pointer off the page grid");
  }
  const size_t count = GetU16(p + kNodeCount);
  if (node.leaf()) {
    DecodeLeaf(p, node, count, format, file, offset);
  } else {
    DecodeInterior(p, node, count, format, file, offset);
  }
  return node;
}

bool NodeFits(std::span<const CdxEntry> entries, bool leaf, const CdxKeyFormat& format) {
  return NodesFitTogether(entries, {}, leaf, format);
}

bool NodesFitTogether(std::span<const CdxEntry> first, std::span<const CdxEntry> second, bool leaf,
                      const CdxKeyFormat& format) {
  if (leaf) return LeafFits(first, second, format);
  return first.size() + second.size() <= InteriorCapacity(format.key_length);
}

bool EncodeNode(const CdxNode& node, const CdxKeyFormat& format, std::span<std::uint8_t> page) {
  if (page.size() < kPageSize) return false;
  if (!node.leaf() && node.entries.size() > InteriorCapacity(format.key_length)) return false;
  std::uint8_t* p = page.data();
  std::memset(p, 0, kPageSize);
  PutU16(p + kNodeAttributes, node.attributes);
  PutU16(p + kNodeCount, static_cast<std::uint16_t>(node.entries.size()));
  PutU32(p + kNodeLeft, node.left);
  PutU32(p + kNodeRight, node.right);
  if (node.leaf()) return EncodeLeaf(node, format, p);
  EncodeInterior(node, format, p);
  return true;
}

}  // namespace morvento::xbase
