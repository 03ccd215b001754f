// One tag of a CDX file: its header, its B-tree and the type of its keys. The key type is not
// stored in the file (it is the type of the key expression's result), so the opener tells it;
// it decides the pad byte of trailing compression.
#ifndef MORVENTO_XBASE_CDX_CDX_TAG_H_
#define MORVENTO_XBASE_CDX_CDX_TAG_H_

#include <cstdint>
#include <string>

#include "xbase/cdx/cdx_header.h"
#include "xbase/cdx/cdx_key.h"
#include "xbase/cdx/cdx_tree.h"

namespace morvento::xbase {

class CdxTag {
 public:
  CdxTag(std::string name, std::uint32_t header_offset, CdxHeader header, CdxPager& pager,
         CdxKeyType key_type);

  const std::string& name() const { return name_; }
  std::uint32_t header_offset() const { return header_offset_; }
  const CdxHeader& header() const { return header_; }
  CdxKeyType key_type() const { return key_type_; }
  void set_key_type(CdxKeyType type);
  bool descending() const { return header_.descending(); }
  CdxTree& tree() { return tree_; }

  // Character keys of a tag with a collating sequence other than binary are weights we cannot
  // compute: such a tag can be walked but not searched or updated. Raises RuntimeError for it.
  void RequireBinaryCollation() const;

  // Adds a record's key. A unique tag keeps only the first record of each key value: the key
  // is not added when another record holds it (answers false).
  bool Insert(const std::string& key, std::uint32_t record);
  bool Remove(const std::string& key, std::uint32_t record);

  // Called by the index when another process changed the file.
  void Reload(CdxHeader header);

 private:
  static CdxKeyFormat FormatFor(const CdxHeader& header, CdxKeyType type);

  std::string name_;
  std::uint32_t header_offset_;
  CdxHeader header_;
  CdxKeyType key_type_;
  CdxTree tree_;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CDX_CDX_TAG_H_
