/*
 * Answers a work area's moves and seeks from a CDX cursor on one named tag. Each moving call takes
 * the read lock and looks the tag up again by name. It reuses the cached cursor only while the tag
 * object and the index's change count are unchanged. Records come back as 0 at the end.
 */
#include <cstdint>

#include "xbase/area/tag_order.h"

#include "xbase/cdx/cdx_error.h"

namespace morvento::xbase {

// Runs under the lock its callers take; a vanished tag drops the cursor before raising the error,
// so a later call starts from a fresh one.
CdxCursor& TagOrder::Cursor(CdxTag*& tag) {
  tag = index_.FindTag(tag_);
  if (tag == nullptr) {
    cursor_.reset();
    throw RuntimeError("Index tag no longer exists", kCdxSubsystem, tag_);
  }
  if (cursor_ == nullptr || cursor_tag_ != tag || cursor_changes_ != index_.changes()) {
    // The tag object is new (another process rebuilt the directory) or this process changed
    // the tree under the cursor: its remembered place means nothing any more.
    cursor_ = std::make_unique<CdxCursor>(index_.index(), *tag);
    cursor_tag_ = tag;
    cursor_changes_ = index_.changes();
  }
  return *cursor_;
}

// Record 0 stands for the end in both directions, which is how WorkArea's settle loops detect that
// they have run out.
std::uint32_t TagOrder::Answer() const { return cursor_->at_end() ? 0 : cursor_->record(); }

std::uint32_t TagOrder::First() {
  auto access = index_.Lock(CdxLockKind::kRead);
  CdxTag* tag = nullptr;
  Cursor(tag).GoTop();
  return Answer();
}

std::uint32_t TagOrder::Last() {
  auto access = index_.Lock(CdxLockKind::kRead);
  CdxTag* tag = nullptr;
  Cursor(tag).GoBottom();
  return Answer();
}

std::uint32_t TagOrder::Step(std::uint32_t record, bool forwards) {
  auto access = index_.Lock(CdxLockKind::kRead);
  CdxTag* tag = nullptr;
  CdxCursor& cursor = Cursor(tag);
  if (cursor.at_end() || cursor.record() != record) {
    // The place is found from the record's key as the table now computes it, with its record
    // number to choose among equal keys.
    cursor.Place(index_.PlaceKeyOf(index_.Keys(*tag), record), record);
  }
  cursor.Skip(forwards);
  return Answer();
}

std::uint32_t TagOrder::Next(std::uint32_t record) { return Step(record, true); }

std::uint32_t TagOrder::Previous(std::uint32_t record) { return Step(record, false); }

std::string TagOrder::SeekKey(const Value& value) {
  auto access = index_.Lock(CdxLockKind::kRead);
  // No cursor is needed: the seek bytes depend only on the tag's key type and length.
  CdxTag* tag = index_.FindTag(tag_);
  if (tag == nullptr) throw RuntimeError("Index tag no longer exists", kCdxSubsystem, tag_);
  return index_.Keys(*tag).SeekKey(value);
}

std::uint32_t TagOrder::Seek(const std::string& key, bool soft, bool last, bool& found) {
  auto access = index_.Lock(CdxLockKind::kRead);
  CdxTag* tag = nullptr;
  found = Cursor(tag).Seek(key, soft, last);
  return Answer();
}

bool TagOrder::KeyMatches(std::uint32_t record, const std::string& key) {
  auto access = index_.Lock(CdxLockKind::kRead);
  CdxTag* tag = index_.FindTag(tag_);
  if (tag == nullptr) return false;
  const auto own = index_.KeyOf(index_.Keys(*tag), record);
  // A prefix test: a sought "SM" matches a record whose key is "SMITH" padded to the key length; a
  // record the FOR condition rejects has no key and fails.
  return own && own->compare(0, key.size(), key) == 0;
}

}  // namespace morvento::xbase
