/*
 * Checks one CDX tag in two passes and collects each problem as a finding instead of stopping.
 * StructureWalk descends from the root depth first. It records each page offset under its depth
 * and each leaf entry in walk order. Only after the whole descent does it compare the left and
 * right links of the pages found at each depth. When a key source is given, CheckRecords then
 * compares those gathered leaf entries with the keys the source computes for records 1 to its
 * record count, which is why VerifyTag runs the walk first.
 */
#include "xbase/cdx/cdx_verifier.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "xbase/cdx/cdx_builder.h"
#include "xbase/cdx/cdx_error.h"

namespace morvento::xbase {

using namespace cdx;

namespace {

// Bounds the recursion of Visit: a page more than 32 levels below the root is reported and not
// decoded.
constexpr int kMaxDepth = 32;

// One pass over a tag's tree. Run must finish before entries() is read, and findings are appended
// to the caller's vector.
class StructureWalk {
 public:
  StructureWalk(CdxTag& tag, std::vector<CdxFinding>& findings)
      : tag_(tag), tree_(tag.tree()), findings_(findings) {}

  void Run() {
    Visit(tree_.root(), 0);
    CheckSiblings();
  }
  // Leaf entries with the offset of their leaf, in walk order.
  const std::vector<std::pair<CdxEntry, std::uint32_t>>& entries() const { return entries_; }

 private:
  void Report(std::uint32_t offset, std::string what) {
    findings_.push_back(CdxFinding{offset, tag_.name() + ": " + std::move(what)});
  }

  // Decodes and checks the page at offset and returns its last entry, which the parent compares
  // with its own entry for this child. It returns nullopt when the page is skipped, cannot be
  // decoded or is empty, and the parent then makes no comparison.
  std::optional<CdxEntry> Visit(std::uint32_t offset, int depth) {
    if (depth > kMaxDepth) {
      Report(offset, "tree deeper than " + std::to_string(kMaxDepth) + " levels");
      return std::nullopt;
    }
    // A second arrival at a page, from a cycle or from two parents naming it, is reported and its
    // subtree is not walked again.
    if (!visited_.insert(offset).second) {
      Report(offset, "page reached twice");
      return std::nullopt;
    }
    CdxNode node;
    try {
      node = tree_.Node(offset);
    } catch (const CdxCorruption& e) {
      Report(offset, e.description());
      return std::nullopt;
    }
    // Pages are listed per depth in the order reached. Since children are visited left to right,
    // each list is the left-to-right order CheckSiblings expects for that level.
    if (levels_.size() <= static_cast<size_t>(depth)) levels_.resize(depth + 1);
    levels_[depth].push_back(offset);
    // The root flag must be set at depth 0 and clear at every depth below it.
    if (node.root() != (depth == 0)) Report(offset, "root attribute wrong");
    if (node.leaf()) return VisitLeaf(node, offset, depth);
    std::optional<CdxEntry> last;
    for (size_t i = 0; i < node.entries.size(); ++i) {
      const CdxEntry& entry = node.entries[i];
      last = Visit(entry.child, depth + 1);
      // Both key and record must match. Example: an interior entry with key "B" and record 7,
      // whose child ends with key "B" and record 9, is reported.
      if (last && (last->key != entry.key || last->record != entry.record)) {
        Report(offset, "interior entry " + std::to_string(i) +
                           " is not the last key of its child " + std::to_string(entry.child));
      }
    }
    if (node.entries.empty()) return std::nullopt;
    return node.entries.back();
  }

  std::optional<CdxEntry> VisitLeaf(const CdxNode& node, std::uint32_t offset, int depth) {
    // The first leaf reached fixes the depth that every other leaf must share.
    if (leaf_depth_ < 0) leaf_depth_ = depth;
    if (leaf_depth_ != depth) Report(offset, "leaf at uneven depth");
    // An empty root leaf is a tag with no keys and is accepted; an empty leaf below the root is
    // not.
    if (node.entries.empty() && depth > 0) Report(offset, "empty leaf");
    for (size_t i = 0; i < node.entries.size(); ++i) {
      const CdxEntry& e = node.entries[i];
      // The comparison is against the previous entry of the whole walk, so order is checked across
      // leaf boundaries too. An equal key and record also counts as out of order.
      if (!entries_.empty()) {
        const CdxEntry& before = entries_.back().first;
        if (CompareEntries(before.key, before.record, e.key, e.record) >= 0) {
          Report(offset, "key " + std::to_string(i) + " (record " + std::to_string(e.record) +
                             ") out of order");
        }
      }
      entries_.emplace_back(e, offset);
    }
    if (node.entries.empty()) return std::nullopt;
    return node.entries.back();
  }

  // Each page's links must name its neighbours in its level's list, and the outer ends must hold
  // kNoPage. Example: a level [A, B, C] requires B to link left to A and right to C.
  void CheckSiblings() {
    for (const std::vector<std::uint32_t>& level : levels_) {
      for (size_t i = 0; i < level.size(); ++i) {
        // Only pages that decoded during Visit were added to levels_.
        const CdxNode& node = tree_.Node(level[i]);
        const std::uint32_t left = i == 0 ? kNoPage : level[i - 1];
        const std::uint32_t right = i + 1 == level.size() ? kNoPage : level[i + 1];
        if (node.left != left || node.right != right) {
          Report(level[i], "broken sibling chain");
        }
      }
    }
  }

  CdxTag& tag_;
  CdxTree& tree_;
  std::vector<CdxFinding>& findings_;
  std::set<std::uint32_t> visited_;
  std::vector<std::vector<std::uint32_t>> levels_;
  std::vector<std::pair<CdxEntry, std::uint32_t>> entries_;
  int leaf_depth_ = -1;
};

// Builds the expected key of each record from the source, then classifies each found leaf entry. A
// repeated record is checked first, then a record with no expected key, then a key that differs.
// Records for which KeyOf gives nothing are not expected at all.
void CheckRecords(CdxTag& tag, CdxKeySource& source,
                  const std::vector<std::pair<CdxEntry, std::uint32_t>>& found,
                  std::vector<CdxFinding>& findings) {
  std::vector<CdxEntry> expected;
  const std::uint32_t count = source.RecordCount();
  for (std::uint32_t record = 1; record <= count; ++record) {
    if (auto key = source.KeyOf(record)) expected.push_back(CdxEntry{std::move(*key), record, 0});
  }
  // Whatever SortEntries keeps for a unique tag decides which records end up expected.
  SortEntries(expected, tag.header().unique());
  std::map<std::uint32_t, std::string> wanted;
  // Example: with three records and no key for record 2, wanted holds records 1 and 3. A leaf
  // entry for record 2 is then a key it should not have, and if record 3 never appears it is
  // reported missing.
  for (CdxEntry& e : expected) wanted.emplace(e.record, std::move(e.key));
  std::set<std::uint32_t> seen;
  for (const auto& [entry, leaf] : found) {
    const auto it = wanted.find(entry.record);
    const std::string record = "record " + std::to_string(entry.record);
    if (!seen.insert(entry.record).second) {
      findings.push_back({leaf, tag.name() + ": " + record + " has more than one key"});
    } else if (it == wanted.end()) {
      findings.push_back({leaf, tag.name() + ": " + record + " has a key it should not have"});
    } else if (it->second != entry.key) {
      findings.push_back({leaf, tag.name() + ": " + record + " has a wrong key"});
    }
  }
  // A missing record has no page, so its finding carries offset 0.
  for (const auto& [record, key] : wanted) {
    if (!seen.contains(record)) {
      findings.push_back({0, tag.name() + ": record " + std::to_string(record) + " missing"});
    }
  }
}

}  // namespace

std::vector<CdxFinding> VerifyTag(CdxTag& tag, CdxKeySource* source) {
  std::vector<CdxFinding> findings;
  StructureWalk walk(tag, findings);
  walk.Run();
  if (source != nullptr) CheckRecords(tag, *source, walk.entries(), findings);
  return findings;
}

}  // namespace morvento::xbase
