/*
 * Sorts index entries and writes a B-tree from them bottom-up, one level at a time. WriteLevel
 * cuts a level into runs packed as full as NodeFits allows, found by FillCount, then writes one
 * node per run and answers one entry per node: its last key and record, with the node's offset as
 * child. BuildTree feeds those entries back in as the next level until a level has a single node,
 * which is the root. An empty entry list still gets one empty root leaf.
 */
#include "xbase/cdx/cdx_builder.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "xbase/cdx/cdx_error.h"

namespace morvento::xbase {

using namespace cdx;

namespace {

// The longest run of entries from the start that fits in one node (at least one).
size_t FillCount(std::span<const CdxEntry> rest, bool leaf, const CdxKeyFormat& format) {
  size_t low = 1;  // fits
  size_t high = rest.size();
  while (low < high) {
    // Rounding up keeps mid above low, so low = mid always makes progress; for 10 entries of which
    // 7 fit, mid runs 6 (fits), 8 (not), 7 (fits), giving 7.
    const size_t mid = (low + high + 1) / 2;
    if (NodeFits(rest.first(mid), leaf, format)) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return low;
}

// Writes one level of nodes over `entries` and answers the entries of the level above.
std::vector<CdxEntry> WriteLevel(CdxPager& pager, const CdxKeyFormat& format,
                                 std::span<const CdxEntry> entries, bool leaf) {
  std::vector<std::span<const CdxEntry>> chunks;
  for (size_t at = 0; at < entries.size();) {
    const size_t n = FillCount(entries.subspan(at), leaf, format);
    chunks.push_back(entries.subspan(at, n));
    at += n;
  }
  std::vector<std::uint32_t> offsets;
  // Every page of the level is allocated before any node is written, so each node can already name
  // its right sibling.
  for (size_t i = 0; i < chunks.size(); ++i) offsets.push_back(pager.Allocate());
  std::vector<CdxEntry> above;
  for (size_t i = 0; i < chunks.size(); ++i) {
    CdxNode node;
    node.attributes = static_cast<std::uint16_t>((leaf ? kAttributeLeaf : 0) |
                                                 (chunks.size() == 1 ? kAttributeRoot : 0));
    node.left = i == 0 ? kNoPage : offsets[i - 1];
    node.right = i + 1 == chunks.size() ? kNoPage : offsets[i + 1];
    node.entries.assign(chunks[i].begin(), chunks[i].end());
    CdxPage page;
    if (!EncodeNode(node, format, page)) {
      throw RuntimeError("Index node overflow", kCdxSubsystem, std::to_string(offsets[i]));
    }
    pager.Write(offsets[i], page);
    // The parent entry copies the node's highest key and record, as an interior entry must equal
    // the last key of its child's subtree.
    above.push_back(CdxEntry{node.entries.back().key, node.entries.back().record, offsets[i]});
  }
  return above;
}

}  // namespace

void SortEntries(std::vector<CdxEntry>& entries, bool unique) {
  std::stable_sort(entries.begin(), entries.end(), [](const CdxEntry& a, const CdxEntry& b) {
    return CompareEntries(a.key, a.record, b.key, b.record) < 0;
  });
  if (unique) {
    // After the sort, each key's run starts at its lowest record: (A,5),(A,2) becomes (A,2),(A,5),
    // and only record 2 stays.
    auto end = std::unique(entries.begin(), entries.end(),
                           [](const CdxEntry& a, const CdxEntry& b) { return a.key == b.key; });
    entries.erase(end, entries.end());
  }
}

std::uint32_t BuildTree(CdxPager& pager, const CdxKeyFormat& format,
                        const std::vector<CdxEntry>& sorted) {
  if (sorted.empty()) {
    CdxNode root;
    root.attributes = kAttributeRoot | kAttributeLeaf;
    CdxPage page;
    EncodeNode(root, format, page);
    const std::uint32_t offset = pager.Allocate();
    pager.Write(offset, page);
    return offset;
  }
  std::vector<CdxEntry> level = WriteLevel(pager, format, sorted, true);
  while (level.size() > 1) level = WriteLevel(pager, format, level, false);
  // The final level holds one entry, whose child is the root node's offset.
  return level.front().child;
}

}  // namespace morvento::xbase
