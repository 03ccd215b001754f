// A position in a tag in index order, as a work area moves through it: top, bottom, skip both
// ways, seek (exact or soft) and seek-last. A descending tag keeps its keys ascending in the
// file and is walked backwards.
//
// The cursor remembers the key and record it stands on. Whenever the index dropped its decoded
// pages (another process changed it), the next move first finds that entry again, or the one
// that now follows it, so that no move acts on pages decoded before the change.
// Use it only while the index is locked.
#ifndef MORVENTO_XBASE_CDX_CDX_CURSOR_H_
#define MORVENTO_XBASE_CDX_CDX_CURSOR_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "xbase/cdx/cdx_index.h"

namespace morvento::xbase {

class CdxCursor {
 public:
  CdxCursor(CdxIndex& index, CdxTag& tag) : index_(index), tag_(tag) {}

  bool GoTop();
  bool GoBottom();
  // One step in index order; false (and at the end) past either end.
  bool Skip(bool forwards);
  // Seeks a key or, shorter than the key length, a key prefix. Answers whether a key matched;
  // found or not, the cursor stands on the first match in index order, or (soft seek) on the
  // next key in index order, or at the end. With last set, the last match instead.
  bool Seek(std::string_view key, bool soft, bool last = false);

  // Stands on the entry (key, record) or, when the tag does not hold it, between the entries
  // around the place it would have: the next Skip goes to the entry after (or before) it.
  void Place(std::string_view key, std::uint32_t record);

  bool at_end() const { return !at_.valid(); }
  const std::string& key() const { return key_; }
  std::uint32_t record() const { return record_; }

 private:
  bool Settle(CdxPosition at);
  void Revalidate();
  CdxTree& tree() { return tag_.tree(); }

  CdxIndex& index_;
  CdxTag& tag_;
  CdxPosition at_;
  std::string key_;
  std::uint32_t record_ = 0;
  std::uint64_t generation_ = 0;
  bool landed_after_ = false;  // after re-finding: standing on the entry that followed
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CDX_CDX_CURSOR_H_
