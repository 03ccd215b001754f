// The 1024-byte header of a tag (and of the tag directory at file offset 0). The raw bytes are
// kept so that bytes we do not interpret (the statistics other programs write at 16..493, the
// signature, reserved fields) are written back exactly as found.
#ifndef MORVENTO_XBASE_CDX_CDX_HEADER_H_
#define MORVENTO_XBASE_CDX_CDX_HEADER_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "xbase/cdx/cdx_format.h"

namespace morvento::xbase {

class CdxHeader {
 public:
  // A fresh header for a new tag (or, with directory set, for a new file's tag directory).
  static CdxHeader ForNewTag(std::uint16_t key_length, std::string key_expression,
                             std::string for_expression, bool descending, bool unique);
  static CdxHeader ForNewDirectory();

  // Decodes bytes read at `offset` of `file`; raises CdxCorruption when they cannot be a
  // header (truncated, key length 0 or over the limit, expressions past the pool).
  static CdxHeader Decode(std::span<const std::uint8_t> bytes, const std::string& file,
                          std::uint64_t offset);
  // The 1024 bytes to write: the bytes found with the known fields updated.
  const std::array<std::uint8_t, cdx::kHeaderSize>& Encode();

  std::uint32_t root() const { return root_; }
  void set_root(std::uint32_t offset) { root_ = offset; }
  std::uint32_t free_list() const { return free_list_; }
  void set_free_list(std::uint32_t offset) { free_list_ = offset; }
  std::uint32_t change_counter() const { return change_counter_; }
  void set_change_counter(std::uint32_t value) { change_counter_ = value; }
  std::uint16_t key_length() const { return key_length_; }
  std::uint8_t options() const { return options_; }
  bool unique() const { return options_ & cdx::kOptionUnique; }
  // A candidate tag refuses a second record with a key it already holds.
  bool candidate() const { return options_ & cdx::kOptionCandidate; }
  bool nullable() const { return options_ & cdx::kOptionNullable; }
  bool has_for() const { return options_ & cdx::kOptionHasFor; }
  bool descending() const { return descending_; }
  // The collating sequence name; empty for binary (MACHINE) order.
  const std::string& collation() const { return collation_; }
  const std::string& key_expression() const { return key_expression_; }
  const std::string& for_expression() const { return for_expression_; }

 private:
  CdxHeader() { raw_.fill(0); }
  // Writes key length, options, order and expressions into the raw bytes (new headers only).
  void WriteDefinition();

  std::array<std::uint8_t, cdx::kHeaderSize> raw_;
  std::uint32_t root_ = 0;
  std::uint32_t free_list_ = 0;
  std::uint32_t change_counter_ = 0;
  std::uint16_t key_length_ = 0;
  std::uint8_t options_ = 0;
  bool descending_ = false;
  std::string collation_;
  std::string key_expression_;
  std::string for_expression_;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CDX_CDX_HEADER_H_
