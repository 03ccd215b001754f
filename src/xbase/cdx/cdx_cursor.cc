#include <cstdint>

#include "xbase/cdx/cdx_cursor.h"

namespace morvento::xbase {

bool CdxCursor::Settle(CdxPosition at) {
  at_ = at;
  generation_ = index_.generation();
  landed_after_ = false;
  if (!at_.valid()) {
    key_.clear();
    record_ = 0;
    return false;
  }
  const CdxEntry& entry = tree().At(at_);
  key_ = entry.key;
  record_ = entry.record;
  return true;
}

void CdxCursor::Revalidate() {
  if (!at_.valid() || generation_ == index_.generation()) return;
  const std::string key = key_;
  const std::uint32_t record = record_;
  const bool same = Settle(tree().LowerBound(key, record)) && key_ == key && record_ == record;
  landed_after_ = !same;
  if (!same && !at_.valid()) {
    // Everything from the old place on is gone: stand after the last entry instead.
    landed_after_ = true;
  }
}

bool CdxCursor::GoTop() { return Settle(tag_.descending() ? tree().Last() : tree().First()); }

bool CdxCursor::GoBottom() { return Settle(tag_.descending() ? tree().First() : tree().Last()); }

bool CdxCursor::Skip(bool forwards) {
  const bool was_valid = at_.valid();
  Revalidate();
  const bool ascending = forwards != tag_.descending();
  if (landed_after_) {
    // The entry we stood on is gone; the one after it in file order is already the next
    // ascending entry, and its predecessor is the previous one.
    if (ascending) return Settle(at_);
    return Settle(at_.valid() ? tree().Previous(at_) : tree().Last());
  }
  if (!was_valid) return false;
  return Settle(ascending ? tree().Next(at_) : tree().Previous(at_));
}

void CdxCursor::Place(std::string_view key, std::uint32_t record) {
  const bool there = Settle(tree().LowerBound(key, record)) && key_ == key && record_ == record;
  // Not there: standing on the entry that follows the place, as after re-finding a lost one.
  landed_after_ = !there;
}

bool CdxCursor::Seek(std::string_view key, bool soft, bool last) {
  tag_.RequireBinaryCollation();
  // In file (ascending) order, the first match is the first entry whose prefix reaches the
  // key; the last match precedes the first entry whose prefix passes it.
  const bool from_end = last != tag_.descending();
  CdxPosition at = tree().PrefixBound(key, from_end);
  if (from_end) at = at.valid() ? tree().Previous(at) : tree().Last();
  const bool found = at.valid() && std::string_view(tree().At(at).key).substr(0, key.size()) == key;
  if (found) return Settle(at);
  if (!soft) {
    Settle({});
    return false;
  }
  // Soft seek: the next key in index order. Descending order walks towards smaller keys.
  if (tag_.descending()) {
    CdxPosition next = tree().PrefixBound(key, false);
    Settle(next.valid() ? tree().Previous(next) : tree().Last());
  } else {
    Settle(tree().PrefixBound(key, false));
  }
  return false;
}

}  // namespace morvento::xbase
