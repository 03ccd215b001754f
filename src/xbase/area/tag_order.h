// Navigation in the key order of one tag: the RecordOrder a work area follows while the tag
// is its controlling order, and seeks in it.
//
// Every call takes the index read lock for its own duration only. The cursor remembers where
// it stands; it is trusted only while it stands on the record asked about and this process
// has not changed the index since (the CDX cursor itself re-finds its place after another
// process's change). Otherwise the record's key is computed from the table and the place found
// by key and record number, so that skipping from a record whose key was just replaced, or
// from a record the tag does not hold (FOR), goes to its neighbours in key order.
#ifndef MORVENTO_XBASE_AREA_TAG_ORDER_H_
#define MORVENTO_XBASE_AREA_TAG_ORDER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "xbase/area/area_index.h"
#include "xbase/area/work_area.h"
#include "xbase/cdx/cdx_cursor.h"

namespace morvento::xbase {

class TagOrder final : public RecordOrder {
 public:
  TagOrder(AreaIndex& index, std::string tag) : index_(index), tag_(std::move(tag)) {}

  AreaIndex& index() const { return index_; }
  const std::string& tag() const { return tag_; }

  std::uint32_t First() override;
  std::uint32_t Last() override;
  std::uint32_t Next(std::uint32_t record) override;
  std::uint32_t Previous(std::uint32_t record) override;

  // The bytes a seek of `value` looks for in this tag (a text is a prefix).
  std::string SeekKey(const Value& value);
  // Seeks; answers the record the cursor stands on (0 at the end) and sets `found` when its
  // key begins with `key`. Soft: not found, it stands on the next key in order.
  std::uint32_t Seek(const std::string& key, bool soft, bool last, bool& found);
  // Whether the key of `record` begins with `key` (false when the tag does not hold it).
  bool KeyMatches(std::uint32_t record, const std::string& key);

 private:
  std::uint32_t Step(std::uint32_t record, bool forwards);
  // The tag, and a cursor on it still valid for this lock hold.
  CdxCursor& Cursor(CdxTag*& tag);
  std::uint32_t Answer() const;

  AreaIndex& index_;
  std::string tag_;
  std::unique_ptr<CdxCursor> cursor_;
  CdxTag* cursor_tag_ = nullptr;
  std::uint64_t cursor_changes_ = 0;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_AREA_TAG_ORDER_H_
