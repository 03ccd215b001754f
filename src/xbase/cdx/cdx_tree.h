// The B-tree of one tag (or of the tag directory): navigation in key order and key insert and
// remove with page splits and merges.
//
// Invariants kept on every write:
//  1. keys ascend by (bytes, record number) along the leaf level, left to right;
//  2. every interior entry equals the last entry of its child's subtree;
//  3. the sibling links of each level form one chain, left to right, ended by 0xFFFFFFFF;
//  4. only the root carries the root attribute; other attribute bits stay as found.
//
// Decoded nodes are cached by offset. The cache is valid only while the index is unchanged:
// the owner (CdxIndex) drops it whenever the change counter moved under another process. A
// change takes its nodes out of the cache and puts each back as it is written, so the cache
// never holds a node the file does not.
#ifndef MORVENTO_XBASE_CDX_CDX_TREE_H_
#define MORVENTO_XBASE_CDX_CDX_TREE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xbase/cdx/cdx_page.h"
#include "xbase/cdx/cdx_pager.h"

namespace morvento::xbase {

// A place in the leaf level: the leaf's offset and the index of the entry in it.
struct CdxPosition {
  std::uint32_t leaf = cdx::kNoPage;
  size_t index = 0;
  bool valid() const { return leaf != cdx::kNoPage; }
};

class CdxTree {
 public:
  // header_offset: where the tag header is (0 for the tag directory); root: its root pointer.
  CdxTree(CdxPager& pager, std::uint32_t header_offset, std::uint32_t root, CdxKeyFormat format);

  CdxPager& pager() const { return *pager_; }
  const CdxKeyFormat& format() const { return format_; }
  std::uint32_t root() const { return root_; }
  std::uint32_t header_offset() const { return header_offset_; }
  void set_root(std::uint32_t root) { root_ = root; }
  void DropCache() { cache_.clear(); }

  // The decoded node at offset (cached). CdxCorruption on a damaged page.
  const CdxNode& Node(std::uint32_t offset);

  CdxPosition First();
  CdxPosition Last();
  // The next / previous entry; an invalid position past either end.
  CdxPosition Next(CdxPosition at);
  CdxPosition Previous(CdxPosition at);
  const CdxEntry& At(CdxPosition at) { return Node(at.leaf).entries[at.index]; }

  // The first entry at or after (key, record).
  CdxPosition LowerBound(std::string_view key, std::uint32_t record);
  // The first entry whose first key.size() bytes are >= key (after: > key).
  CdxPosition PrefixBound(std::string_view key, bool after);

  // Adds the entry; false (and nothing changes) when it is already there.
  bool Insert(const std::string& key, std::uint32_t record);
  // Removes the entry; false when it is not there.
  bool Remove(const std::string& key, std::uint32_t record);

 private:
  struct PathStep {
    std::uint32_t offset;
    size_t index;  // entry of this interior node followed downwards
  };
  enum class Bound { kEntry, kPrefixAtLeast, kPrefixAbove };

  // Descends towards the first entry at/after the target; fills path with interior steps.
  CdxPosition Descend(std::string_view key, std::uint32_t record, Bound bound,
                      std::vector<PathStep>* path);
  CdxPosition Edge(bool last);
  bool Before(const CdxEntry& entry, std::string_view key, std::uint32_t record, Bound bound) const;

  // The node at offset, taken out of the cache to be changed and written back: should the
  // change fail half-way, the next Node() reads the page from the file again.
  CdxNode TakeNode(std::uint32_t offset);
  // Pages that no longer belong to the tree are added to `unlinked`, for the caller to free
  // once every pointer to them is gone from the file.
  void Store(std::vector<PathStep>& path, std::uint32_t offset, CdxNode node, bool shrinking,
             std::vector<std::uint32_t>& unlinked);
  void StoreAndFree(std::vector<PathStep>& path, std::uint32_t offset, CdxNode node,
                    bool shrinking);
  // Write packs the node (RuntimeError when it overflows a page); WritePage writes a page the
  // node was already packed into. Both leave the node in the cache.
  void Write(std::uint32_t offset, CdxNode node);
  void WritePage(std::uint32_t offset, const CdxPage& page, CdxNode node);
  void Relink(std::uint32_t offset, bool set_left, std::uint32_t value);
  void ChangeRoot(std::uint32_t root);
  void SplitOff(std::uint32_t offset, CdxNode node, std::vector<CdxEntry>& up);
  bool MergeWithLeft(const PathStep& parent, std::uint32_t offset, CdxNode& node,
                     std::vector<std::uint32_t>& unlinked);

  CdxPager* pager_;
  std::uint32_t header_offset_;
  std::uint32_t root_;
  CdxKeyFormat format_;
  std::unordered_map<std::uint32_t, CdxNode> cache_;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CDX_CDX_TREE_H_
