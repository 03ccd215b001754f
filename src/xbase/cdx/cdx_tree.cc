#include "xbase/cdx/cdx_tree.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "xbase/cdx/cdx_error.h"

namespace morvento::xbase {

using namespace cdx;

namespace {

// Deeper trees do not occur (a 240-byte key still gives 2 entries per interior node and 2^32
// records at most); a longer descent means the interior pointers form a cycle.
constexpr int kMaxDepth = 32;
// Decoded nodes kept before the cache starts over.
constexpr size_t kCacheLimit = 8192;

CdxEntry UpEntry(const CdxNode& node, std::uint32_t offset) {
  const CdxEntry& last = node.entries.back();
  return CdxEntry{last.key, last.record, offset};
}

bool SameEntry(const CdxEntry& a, const CdxEntry& b) {
  return a.record == b.record && a.child == b.child && a.key == b.key;
}

}  // namespace

CdxTree::CdxTree(CdxPager& pager, std::uint32_t header_offset, std::uint32_t root,
                 CdxKeyFormat format)
    : pager_(&pager), header_offset_(header_offset), root_(root), format_(format) {}

const CdxNode& CdxTree::Node(std::uint32_t offset) {
  if (auto it = cache_.find(offset); it != cache_.end()) return it->second;
  if (cache_.size() >= kCacheLimit) cache_.clear();
  CdxPage page;
  pager_->Read(offset, page);
  return cache_.emplace(offset, DecodeNode(page, format_, pager_->name(), offset)).first->second;
}

CdxNode CdxTree::TakeNode(std::uint32_t offset) {
  if (auto it = cache_.find(offset); it != cache_.end()) {
    CdxNode node = std::move(it->second);
    cache_.erase(it);
    return node;
  }
  CdxPage page;
  pager_->Read(offset, page);
  return DecodeNode(page, format_, pager_->name(), offset);
}

bool CdxTree::Before(const CdxEntry& entry, std::string_view key, std::uint32_t record,
                     Bound bound) const {
  if (bound == Bound::kEntry) return CompareEntries(entry.key, entry.record, key, record) < 0;
  const int c = std::string_view(entry.key).substr(0, key.size()).compare(key);
  return bound == Bound::kPrefixAtLeast ? c < 0 : c <= 0;
}

CdxPosition CdxTree::Descend(std::string_view key, std::uint32_t record, Bound bound,
                             std::vector<PathStep>* path) {
  std::uint32_t offset = root_;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    const CdxNode& node = Node(offset);
    // Entries ascend (invariant 1), so the first one not before the target is found by halving.
    const auto not_before = std::partition_point(
        node.entries.begin(), node.entries.end(),
        [&](const CdxEntry& entry) { return Before(entry, key, record, bound); });
    size_t i = static_cast<size_t>(not_before - node.entries.begin());
    if (node.leaf()) return CdxPosition{offset, i};
    if (i == node.entries.size()) --i;  // beyond every key: the last child takes it
    if (path) path->push_back(PathStep{offset, i});
    offset = node.entries[i].child;
  }
  throw CdxCorruption(pager_->name(), offset, "tree deeper than " + std::to_string(kMaxDepth));
}

CdxPosition CdxTree::Edge(bool last) {
  std::uint32_t offset = root_;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    const CdxNode& node = Node(offset);
    if (node.leaf()) {
      if (node.entries.empty()) return {};
      return CdxPosition{offset, last ? node.entries.size() - 1 : 0};
    }
    offset = (last ? node.entries.back() : node.entries.front()).child;
  }
  throw CdxCorruption(pager_->name(), offset, "tree deeper than " + std::to_string(kMaxDepth));
}

CdxPosition CdxTree::First() { return Edge(false); }
CdxPosition CdxTree::Last() { return Edge(true); }

CdxPosition CdxTree::Next(CdxPosition at) {
  if (!at.valid()) return {};
  const CdxNode* node = &Node(at.leaf);
  if (at.index + 1 < node->entries.size()) return CdxPosition{at.leaf, at.index + 1};
  // Each step to a sibling must reach greater keys; that also stops a cycle in the chain.
  const CdxEntry last = node->entries.empty() ? CdxEntry{} : node->entries.back();
  std::uint32_t offset = node->right;
  while (offset != kNoPage) {
    node = &Node(offset);
    if (!node->entries.empty()) {
      if (!last.key.empty() &&
          CompareEntries(node->entries.front().key, node->entries.front().record, last.key,
                         last.record) <= 0) {
        throw CdxCorruption(pager_->name(), offset, "sibling chain out of key order");
      }
      return CdxPosition{offset, 0};
    }
    if (node->right == offset) break;
    offset = node->right;
  }
  return {};
}

CdxPosition CdxTree::Previous(CdxPosition at) {
  if (!at.valid()) return {};
  const CdxNode* node = &Node(at.leaf);
  if (at.index > 0) return CdxPosition{at.leaf, at.index - 1};
  const CdxEntry first = node->entries.empty() ? CdxEntry{} : node->entries.front();
  std::uint32_t offset = node->left;
  while (offset != kNoPage) {
    node = &Node(offset);
    if (!node->entries.empty()) {
      if (!first.key.empty() &&
          CompareEntries(node->entries.back().key, node->entries.back().record, first.key,
                         first.record) >= 0) {
        throw CdxCorruption(pager_->name(), offset, "sibling chain out of key order");
      }
      return CdxPosition{offset, node->entries.size() - 1};
    }
    if (node->left == offset) break;
    offset = node->left;
  }
  return {};
}

CdxPosition CdxTree::LowerBound(std::string_view key, std::uint32_t record) {
  CdxPosition at = Descend(key, record, Bound::kEntry, nullptr);
  if (at.index < Node(at.leaf).entries.size()) return at;
  return Next(CdxPosition{at.leaf, at.index - (at.index > 0 ? 1 : 0)});
}

CdxPosition CdxTree::PrefixBound(std::string_view key, bool after) {
  CdxPosition at = Descend(key, 0, after ? Bound::kPrefixAbove : Bound::kPrefixAtLeast, nullptr);
  const size_t size = Node(at.leaf).entries.size();
  if (at.index < size) return at;
  if (size == 0) return {};
  return Next(CdxPosition{at.leaf, size - 1});
}

bool CdxTree::Insert(const std::string& key, std::uint32_t record) {
  if (key.size() != format_.key_length) {
    throw RuntimeError("Key length does not match the tag", kCdxSubsystem,
                       std::to_string(key.size()));
  }
  std::vector<PathStep> path;
  const CdxPosition at = Descend(key, record, Bound::kEntry, &path);
  const CdxNode& found = Node(at.leaf);
  if (at.index < found.entries.size() && found.entries[at.index].record == record &&
      found.entries[at.index].key == key) {
    return false;
  }
  CdxNode node = TakeNode(at.leaf);
  node.entries.insert(node.entries.begin() + static_cast<ptrdiff_t>(at.index),
                      CdxEntry{key, record, 0});
  StoreAndFree(path, at.leaf, std::move(node), false);
  return true;
}

bool CdxTree::Remove(const std::string& key, std::uint32_t record) {
  std::vector<PathStep> path;
  const CdxPosition at = Descend(key, record, Bound::kEntry, &path);
  const CdxNode& found = Node(at.leaf);
  if (at.index >= found.entries.size() || found.entries[at.index].record != record ||
      found.entries[at.index].key != key) {
    return false;
  }
  CdxNode node = TakeNode(at.leaf);
  node.entries.erase(node.entries.begin() + static_cast<ptrdiff_t>(at.index));
  StoreAndFree(path, at.leaf, std::move(node), true);
  return true;
}

void CdxTree::Write(std::uint32_t offset, CdxNode node) {
  CdxPage page;
  if (!EncodeNode(node, format_, page)) {
    throw RuntimeError("Index node overflow", kCdxSubsystem, std::to_string(offset));
  }
  WritePage(offset, page, std::move(node));
}

void CdxTree::WritePage(std::uint32_t offset, const CdxPage& page, CdxNode node) {
  pager_->Write(offset, page);
  cache_.insert_or_assign(offset, std::move(node));
}

void CdxTree::Relink(std::uint32_t offset, bool set_left, std::uint32_t value) {
  if (offset == kNoPage) return;
  CdxNode node = TakeNode(offset);
  (set_left ? node.left : node.right) = value;
  Write(offset, std::move(node));
}

void CdxTree::ChangeRoot(std::uint32_t root) {
  root_ = root;
  pager_->WriteRoot(header_offset_, root);
}

// Moves the first part of an overfull node into a new page linked in on its left; the node
// keeps its offset and the rest. Adds the entries that describe the two pages, left first, to
// `up`.
void CdxTree::SplitOff(std::uint32_t offset, CdxNode node, std::vector<CdxEntry>& up) {
  const std::span<const CdxEntry> all(node.entries);
  const bool leaf = node.leaf();
  size_t cut = all.size() / 2;
  while (cut > 1 && !NodeFits(all.first(cut), leaf, format_)) --cut;
  while (cut + 1 < all.size() && !NodeFits(all.subspan(cut), leaf, format_)) ++cut;
  CdxNode left;
  left.attributes = node.attributes;
  left.left = node.left;
  left.right = offset;
  left.entries.assign(std::make_move_iterator(node.entries.begin()),
                      std::make_move_iterator(node.entries.begin() + static_cast<ptrdiff_t>(cut)));
  node.entries.erase(node.entries.begin(), node.entries.begin() + static_cast<ptrdiff_t>(cut));
  const std::uint32_t left_offset = pager_->Allocate();
  const std::uint32_t left_neighbour = left.left;
  node.left = left_offset;
  up.push_back(UpEntry(left, left_offset));
  up.push_back(UpEntry(node, offset));
  // The new page is written before any pointer leads to it: a process stopped in between
  // leaves a page nothing links, never a link to a blank or free page.
  Write(left_offset, std::move(left));
  Relink(left_neighbour, false, left_offset);
  Write(offset, std::move(node));
}

// After a removal: folds the left sibling (same parent) into the node when both fit in one
// page. The left page is added to `unlinked`.
bool CdxTree::MergeWithLeft(const PathStep& parent, std::uint32_t offset, CdxNode& node,
                            std::vector<std::uint32_t>& unlinked) {
  if (parent.index == 0) return false;
  const std::uint32_t left_offset = Node(parent.offset).entries[parent.index - 1].child;
  if (!NodesFitTogether(Node(left_offset).entries, node.entries, node.leaf(), format_)) {
    return false;
  }
  CdxNode left = TakeNode(left_offset);
  left.entries.insert(left.entries.end(), std::make_move_iterator(node.entries.begin()),
                      std::make_move_iterator(node.entries.end()));
  node.entries = std::move(left.entries);
  node.left = left.left;
  Relink(node.left, false, offset);
  unlinked.push_back(left_offset);
  return true;
}

// Writes a changed node and carries the change up the path: splits add an entry to the
// parent, emptied nodes leave it, and a changed last key updates the parent's entry.
void CdxTree::StoreAndFree(std::vector<PathStep>& path, std::uint32_t offset, CdxNode node,
                           bool shrinking) {
  std::vector<std::uint32_t> unlinked;
  Store(path, offset, std::move(node), shrinking, unlinked);
  // Freed only now that no parent, sibling or root pointer leads to them. A process stopped
  // in between (killed, or its disk failing) leaves pages that are neither linked nor free,
  // which costs space; freed first, they would be linked and free at once, and the next
  // allocation would hand a live page of this tree to another.
  for (std::uint32_t page : unlinked) pager_->Release(page);
}

void CdxTree::Store(std::vector<PathStep>& path, std::uint32_t offset, CdxNode node, bool shrinking,
                    std::vector<std::uint32_t>& unlinked) {
  while (true) {
    const bool is_root = path.empty();
    const PathStep parent = is_root ? PathStep{kNoPage, 0} : path.back();
    size_t replace_from = parent.index;
    size_t replace_count = 1;
    std::vector<CdxEntry> up;
    if (node.entries.empty() && !is_root) {
      Relink(node.left, false, node.right);
      Relink(node.right, true, node.left);
      cache_.erase(offset);
      unlinked.push_back(offset);
    } else if (is_root && !node.leaf() && node.entries.size() == 1) {
      // A root with one child hands the root over to it.
      const std::uint32_t child = node.entries.front().child;
      CdxNode child_node = TakeNode(child);
      child_node.set_root(true);
      Write(child, std::move(child_node));
      cache_.erase(offset);
      ChangeRoot(child);
      unlinked.push_back(offset);
      return;
    } else if (is_root && node.entries.empty()) {
      node.attributes = kAttributeRoot | kAttributeLeaf;
      Write(offset, std::move(node));
      return;
    } else if (CdxPage page; EncodeNode(node, format_, page)) {
      // Packed once: the page that proves the node fits is the page written, unless the node
      // absorbs its left sibling first.
      if (shrinking && !is_root && MergeWithLeft(parent, offset, node, unlinked)) {
        replace_from = parent.index - 1;
        replace_count = 2;
        EncodeNode(node, format_, page);  // fits: MergeWithLeft checked it
      }
      up.push_back(UpEntry(node, offset));
      WritePage(offset, page, std::move(node));
    } else {
      node.set_root(false);
      SplitOff(offset, std::move(node), up);
    }
    if (is_root) {
      if (up.size() == 2) {
        CdxNode root;
        root.attributes = kAttributeRoot;
        root.entries = std::move(up);
        const std::uint32_t root_offset = pager_->Allocate();
        Write(root_offset, root);
        ChangeRoot(root_offset);
      }
      return;
    }
    path.pop_back();
    if (up.size() == 1 && replace_count == 1 &&
        SameEntry(Node(parent.offset).entries[parent.index], up.front())) {
      return;  // the parent still describes this child
    }
    CdxNode parent_node = TakeNode(parent.offset);
    auto first = parent_node.entries.begin() + static_cast<ptrdiff_t>(replace_from);
    first = parent_node.entries.erase(first, first + static_cast<ptrdiff_t>(replace_count));
    parent_node.entries.insert(first, std::make_move_iterator(up.begin()),
                               std::make_move_iterator(up.end()));
    offset = parent.offset;
    node = std::move(parent_node);
  }
}

}  // namespace morvento::xbase
