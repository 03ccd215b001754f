/*
 * Wraps a CdxTree with the tag's header and key type. The tree's key format takes its length from
 * the header and its pad from the key type, or the binary pad when a collation is set, and is
 * rebuilt whenever the key type changes. Insert and Remove refuse character tags with a non-binary
 * collation before touching the tree.
 */
#include <cstdint>

#include "xbase/cdx/cdx_tag.h"

#include "xbase/cdx/cdx_error.h"

namespace morvento::xbase {

CdxTag::CdxTag(std::string name, std::uint32_t header_offset, CdxHeader header, CdxPager& pager,
               CdxKeyType key_type)
    : name_(std::move(name)),
      header_offset_(header_offset),
      header_(std::move(header)),
      key_type_(key_type),
      tree_(pager, header_offset, header_.root(), FormatFor(header_, key_type)) {}

CdxKeyFormat CdxTag::FormatFor(const CdxHeader& header, CdxKeyType type) {
  // Collation weights are binary strings: their pad is zero whatever the column type.
  const char pad = header.collation().empty() ? CdxPadByte(type) : cdx::kBinaryPad;
  return CdxKeyFormat{header.key_length(), pad};
}

void CdxTag::set_key_type(CdxKeyType type) {
  key_type_ = type;
  // A fresh tree keeps the pager and current root but starts with an empty cache, so no node
  // decoded with the old pad survives.
  tree_ = CdxTree(tree_.pager(), header_offset_, tree_.root(), FormatFor(header_, type));
}

void CdxTag::RequireBinaryCollation() const {
  // A collating sequence changes character keys only; numbers and dates keep their form.
  if (!header_.collation().empty() && key_type_ == CdxKeyType::kCharacter) {
    throw RuntimeError("Index collation not supported for searching", kCdxSubsystem,
                       name_ + " (" + header_.collation() + ")");
  }
}

bool CdxTag::Insert(const std::string& key, std::uint32_t record) {
  RequireBinaryCollation();
  if (header_.unique()) {
    // Record 0 sorts first within a key value, so this finds the first entry of the key if any
    // record holds it.
    const CdxPosition at = tree_.LowerBound(key, 0);
    if (at.valid() && tree_.At(at).key == key) return false;
  }
  return tree_.Insert(key, record);
}

bool CdxTag::Remove(const std::string& key, std::uint32_t record) {
  RequireBinaryCollation();
  return tree_.Remove(key, record);
}

void CdxTag::Reload(CdxHeader header) {
  header_ = std::move(header);
  // The root pointer may have moved, and every cached node predates the other process's change.
  tree_.set_root(header_.root());
  tree_.DropCache();
}

}  // namespace morvento::xbase
