// Decoding and encoding of the 512-byte nodes of a CDX tag (layout in cdx_format.h). A node is
// decoded whole into full keys; encoding a leaf chooses the smallest entry size whose record
// number bits hold every record number in the node, so a node is re-packed whenever it is
// written.
#ifndef MORVENTO_XBASE_CDX_CDX_PAGE_H_
#define MORVENTO_XBASE_CDX_CDX_PAGE_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "xbase/cdx/cdx_format.h"

namespace morvento::xbase {

// One key of a node. In a leaf, child is 0; in an interior node, key and record are those of
// the last entry of the child's subtree.
struct CdxEntry {
  std::string key;
  std::uint32_t record = 0;
  std::uint32_t child = 0;
};

// How a tag's keys look: every key has key_length bytes; pad is the byte trailing compression
// removes.
struct CdxKeyFormat {
  std::uint16_t key_length = 0;
  char pad = cdx::kCharacterPad;
};

struct CdxNode {
  std::uint16_t attributes = 0;  // bits other than root and leaf are kept as found
  std::uint32_t left = cdx::kNoPage;
  std::uint32_t right = cdx::kNoPage;
  std::vector<CdxEntry> entries;

  bool leaf() const { return attributes & cdx::kAttributeLeaf; }
  bool root() const { return attributes & cdx::kAttributeRoot; }
  void set_root(bool root) {
    attributes = root ? (attributes | cdx::kAttributeRoot) : (attributes & ~cdx::kAttributeRoot);
  }
};

// Decodes the node at `offset` of `file`. Raises CdxCorruption naming the file, the offset and
// the fault when the bytes cannot be a node of this key format: truncated page, too many
// entries, impossible bit widths, compressed key counts that overrun the key or the page, a
// first key that claims bytes of a previous one, child or sibling offsets off the page grid.
CdxNode DecodeNode(std::span<const std::uint8_t> page, const CdxKeyFormat& format,
                   const std::string& file, std::uint32_t offset);

// Writes the node into a 512-byte page; false (the page's bytes then undefined) when its
// entries do not fit in one page.
bool EncodeNode(const CdxNode& node, const CdxKeyFormat& format, std::span<std::uint8_t> page);

// Whether the entries fit in one node of the given kind.
bool NodeFits(std::span<const CdxEntry> entries, bool leaf, const CdxKeyFormat& format);
// Whether the entries of `first` followed by those of `second` fit in one node (a merge of two
// siblings, checked without building it).
bool NodesFitTogether(std::span<const CdxEntry> first, std::span<const CdxEntry> second, bool leaf,
                      const CdxKeyFormat& format);

// Number of entries an interior node holds for this key length.
size_t InteriorCapacity(std::uint16_t key_length);

// Orders two (key, record) pairs as the tag does: unsigned bytes, then record number.
int CompareEntries(std::string_view a_key, std::uint32_t a_record, std::string_view b_key,
                   std::uint32_t b_record);

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CDX_CDX_PAGE_H_
