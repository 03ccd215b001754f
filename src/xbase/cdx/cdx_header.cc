/*
 * Creates, decodes and re-encodes the 1024-byte tag header, keeping every raw byte so that unknown
 * fields survive. Decode copies the bytes, then pulls the known fields out and rejects a bad key
 * length or root offset. ForNewTag fills the fields and lays the definition into the raw bytes
 * through WriteDefinition; ForNewDirectory reuses it and overrides the options. Encode writes back
 * only root, free list and change counter, so definition changes reach the bytes only through
 * WriteDefinition.
 */
#include "xbase/cdx/cdx_header.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "xbase/cdx/cdx_error.h"

namespace morvento::xbase {

using namespace cdx;

namespace {

// Tag headers written by the driver family we share files with carry these two values at
// 16 and 18 (header size and page size); we write the same for tags we create.
constexpr size_t kDriverHeaderSizeField = 16;
constexpr size_t kDriverPageSizeField = 18;

std::string CString(const std::uint8_t* begin, const std::uint8_t* end) {
  // Stops at the first NUL, or takes the whole range when there is none.
  return std::string(begin, std::find(begin, end, 0));
}

}  // namespace

CdxHeader CdxHeader::ForNewTag(std::uint16_t key_length, std::string key_expression,
                               std::string for_expression, bool descending, bool unique) {
  CdxHeader h;
  h.free_list_ = 0;
  h.key_length_ = key_length;
  h.options_ =
      kOptionsNewTag | (unique ? kOptionUnique : 0) | (for_expression.empty() ? 0 : kOptionHasFor);
  h.descending_ = descending;
  h.key_expression_ = std::move(key_expression);
  h.for_expression_ = std::move(for_expression);
  PutU16(&h.raw_[kDriverHeaderSizeField], static_cast<std::uint16_t>(kHeaderSize));
  PutU16(&h.raw_[kDriverPageSizeField], static_cast<std::uint16_t>(kPageSize));
  // The 2 counts the NUL after each expression: a 300-byte key and a 211-byte FOR need 513 bytes
  // and are refused.
  if (h.key_expression_.size() + h.for_expression_.size() + 2 > kHeaderPoolSize) {
    throw RuntimeError("Index expression too long", kCdxSubsystem, h.key_expression_);
  }
  h.WriteDefinition();
  return h;
}

CdxHeader CdxHeader::ForNewDirectory() {
  CdxHeader h = ForNewTag(kTagNameLength, "", "", false, false);
  // WriteDefinition runs again because ForNewTag already wrote the tag options into the raw bytes.
  h.options_ = kOptionsDirectory;
  h.WriteDefinition();
  return h;
}

CdxHeader CdxHeader::Decode(std::span<const std::uint8_t> bytes, const std::string& file,
                            std::uint64_t offset) {
  if (bytes.size() < kHeaderSize) throw CdxCorruption(file, offset, "truncated tag header");
  CdxHeader h;
  // The raw copy comes first so that Encode later rewrites only the known fields over the bytes as
  // found.
  std::copy_n(bytes.begin(), kHeaderSize, h.raw_.begin());
  const std::uint8_t* p = h.raw_.data();
  h.root_ = GetU32(p + kHeaderRoot);
  h.free_list_ = GetU32(p + kHeaderFreeList);
  h.change_counter_ = GetU32Be(p + kHeaderChangeCounter);
  h.key_length_ = GetU16(p + kHeaderKeyLength);
  h.options_ = p[kHeaderOptions];
  h.descending_ = GetU16(p + kHeaderOrder) != 0;
  if (h.key_length_ == 0 || h.key_length_ > kMaxKeyLength) {
    throw CdxCorruption(file, offset, "key length " + std::to_string(h.key_length_));
  }
  if (h.root_ % kPageSize != 0 || h.root_ < kHeaderSize) {
    throw CdxCorruption(file, offset, "root offset " + std::to_string(h.root_));
  }
  h.collation_ = CString(p + kHeaderCollation, p + kHeaderCollation + kHeaderCollationSize);
  const std::uint8_t* pool = p + kHeaderPool;
  const std::uint8_t* pool_end = pool + kHeaderPoolSize;
  h.key_expression_ = CString(pool, pool_end);
  const std::uint8_t* for_begin = pool + h.key_expression_.size() + 1;
  // The FOR expression starts just past the key expression's NUL; with no room left in the pool it
  // stays empty.
  if (for_begin < pool_end) h.for_expression_ = CString(for_begin, pool_end);
  return h;
}

const std::array<std::uint8_t, kHeaderSize>& CdxHeader::Encode() {
  // Only the fields that change after creation are written; everything else stays as found.
  std::uint8_t* p = raw_.data();
  PutU32(p + kHeaderRoot, root_);
  PutU32(p + kHeaderFreeList, free_list_);
  PutU32Be(p + kHeaderChangeCounter, change_counter_);
  return raw_;
}

void CdxHeader::WriteDefinition() {
  std::uint8_t* p = raw_.data();
  PutU16(p + kHeaderKeyLength, key_length_);
  p[kHeaderOptions] = options_;
  PutU16(p + kHeaderOrder, descending_ ? 1 : 0);
  // Lengths include the NUL: key "NAME" gives 5, and the FOR expression then starts at pool byte
  // 5.
  const auto key_len = static_cast<std::uint16_t>(key_expression_.size() + 1);
  const auto for_len = static_cast<std::uint16_t>(for_expression_.size() + 1);
  // Other writers put the key expression length here (the field once held the pool total).
  PutU16(p + kHeaderTotalExpressionLength, key_len);
  PutU16(p + kHeaderForLength, for_len);
  PutU16(p + kHeaderKeyExpressionLength, key_len);
  // Zeroing the whole pool supplies both NUL terminators and clears the expressions of an earlier
  // call.
  std::memset(p + kHeaderPool, 0, kHeaderPoolSize);
  std::memcpy(p + kHeaderPool, key_expression_.data(), key_expression_.size());
  std::memcpy(p + kHeaderPool + key_len, for_expression_.data(), for_expression_.size());
}

}  // namespace morvento::xbase
