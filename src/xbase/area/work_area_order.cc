// The index orders of a work area: opening index files, choosing the controlling tag, seeks
// and the tags created and destroyed through the area.
#include <cstdint>

#include "xbase/area/area_index.h"
#include "xbase/area/tag_order.h"
#include "xbase/area/work_area.h"
#include "xbase/cdx/cdx_error.h"
#include "xbase/dbf/table_error.h"

namespace morvento::xbase {

namespace {

// The code carried by the TableError that RequireTagOrder raises when no tag order controls
// navigation.
constexpr int kTableNotIndexed = 1201;

// Gathers what each index opened or created through this area needs: the table, the area's alias,
// and the run's key functions, letter-case rule and log sink.
AreaIndex::Binding BindingOf(DbfTable& table, const std::string& alias,
                             const WorkAreaSettings& settings) {
  return {table, alias, settings.key_functions, settings.letter_case, settings.log};
}

}  // namespace

// The production index goes in front, so it takes positions 1..n and every other file's positions
// move up by its tag count. Refocusing by name keeps order_number_ right: with three production
// tags, a second file's tag at position 1 becomes 4.
void WorkArea::OpenProductionIndex() {
  if (production_open_) return;
  const auto path = FindProductionIndex(*table_);
  if (!path) return;
  auto index = AreaIndex::Open(BindingOf(*table_, alias_, settings_), *path);
  indexes_.insert(indexes_.begin(), std::move(index));
  production_open_ = true;
  if (order_number_ > 0) OrdSetFocus(OrdName());
}

// A path already open, compared as given, is not opened again. New files go at the end, so
// existing positions stay.
void WorkArea::OpenIndex(const std::string& path) {
  for (const auto& index : indexes_) {
    if (index->path() == path) return;
  }
  indexes_.push_back(AreaIndex::Open(BindingOf(*table_, alias_, settings_), path));
}

// Each file's tag list is read under that file's read lock.
int WorkArea::OrdCount() {
  int count = 0;
  for (const auto& index : indexes_) {
    auto access = index->Lock(CdxLockKind::kRead);
    count += static_cast<int>(index->index().tags().size());
  }
  return count;
}

// Positions are counted over all files in the order OrdSetFocus(int) uses. FindTag resolves the
// name, and the walk finds where that tag stands so order_number_ can be recorded.
bool WorkArea::OrdSetFocus(std::string_view tag) {
  int position = 0;
  for (const auto& index : indexes_) {
    auto access = index->Lock(CdxLockKind::kRead);
    const CdxTag* wanted = index->FindTag(tag);
    for (const std::string& name : index->TagNames()) {
      ++position;
      if (wanted != nullptr && wanted->name() == name) {
        // The order is detached before the old TagOrder is replaced, so order_ never points at a
        // destroyed object.
        SetOrder(nullptr);
        tag_order_ = std::make_unique<TagOrder>(*index, name);
        SetOrder(tag_order_.get());
        order_number_ = position;
        return true;
      }
    }
  }
  return false;
}

// Example: a production index with A and B, then a file with C. For position 3, first is 3 after
// the first file, so names[3 - 3] is C. Negative or too-high positions answer false.
bool WorkArea::OrdSetFocus(int position) {
  if (position == 0) {
    SetOrder(nullptr);
    tag_order_.reset();
    order_number_ = 0;
    return true;
  }
  int first = 1;
  for (const auto& index : indexes_) {
    auto access = index->Lock(CdxLockKind::kRead);
    const std::vector<std::string> names = index->TagNames();
    if (position >= first && position < first + static_cast<int>(names.size())) {
      SetOrder(nullptr);
      tag_order_ = std::make_unique<TagOrder>(*index, names[position - first]);
      SetOrder(tag_order_.get());
      order_number_ = position;
      return true;
    }
    first += static_cast<int>(names.size());
  }
  return false;
}

std::string WorkArea::OrdName() { return tag_order_ ? tag_order_->tag() : std::string(); }

// The tag is looked up again under the read lock; if it is gone, the answer is empty.
std::string WorkArea::OrdKey() {
  if (!tag_order_) return {};
  AreaIndex& index = tag_order_->index();
  auto access = index.Lock(CdxLockKind::kRead);
  const CdxTag* tag = index.FindTag(tag_order_->tag());
  return tag == nullptr ? std::string() : tag->header().key_expression();
}

std::string WorkArea::OrdFor() {
  if (!tag_order_) return {};
  AreaIndex& index = tag_order_->index();
  auto access = index.Lock(CdxLockKind::kRead);
  const CdxTag* tag = index.FindTag(tag_order_->tag());
  return tag == nullptr ? std::string() : tag->header().for_expression();
}

// order_ must also be this TagOrder: after SetOrder to another order or nullptr, seeking raises
// even though tag_order_ exists.
TagOrder* WorkArea::RequireTagOrder(const char* operation) const {
  if (tag_order_ == nullptr || order_ != tag_order_.get()) {
    throw TableError("Work area not indexed", std::string(operation) + " " + alias_,
                     kTableNotIndexed);
  }
  return tag_order_.get();
}

// Answers whether the pointer was positioned: on a visible match, or with soft seek on whatever
// visible record settling reached. A record of 0 means no entry to stand on.
bool WorkArea::SeekSettle(TagOrder& order, const std::string& key, bool soft, bool last) {
  bool matched = false;
  const std::uint32_t record = order.Seek(key, soft, last, matched);
  if (record == 0) return false;
  // The entry found may be hidden (deleted, filtered): the match is the nearest visible record
  // in the direction of the seek, if its key still matches.
  const bool settled = last && matched ? SettleBackward(record) : SettleForward(record);
  if (!settled) return false;
  // The key is checked again because settling may have walked past hidden matches onto a record
  // with another key.
  if (matched && order.KeyMatches(recno_, key)) {
    found_ = true;
    return true;
  }
  return soft;
}

bool WorkArea::Seek(const Value& key, std::optional<bool> soft, bool last) {
  // Pending buffer changes are written first, so the index holds them before it is searched.
  Flush();
  TagOrder& order = *RequireTagOrder("seek");
  const std::string bytes = order.SeekKey(key);
  const bool soft_seek = soft.value_or(settings_.soft_seek);
  bof_ = false;
  found_ = false;
  bool positioned = SeekSettle(order, bytes, soft_seek, last);
  // Every last match hidden: the first visible match after them, as a plain seek would find.
  if (!found_ && last) positioned = SeekSettle(order, bytes, soft_seek, false);
  // Relations are run whether or not the key was found.
  if (!positioned) GoEof();
  Moved();
  return found_;
}

// Without a file, this is the production index, opened or created as needed, flagged in the table
// header and put in front. Otherwise it is the open file of that path, or one opened or created
// and appended.
AreaIndex& WorkArea::IndexForNewTag(const std::string& file) {
  const AreaIndex::Binding binding = BindingOf(*table_, alias_, settings_);
  platform::FileSystem& fs = table_->context().fs;
  if (file.empty()) {
    if (production_open_) return *indexes_.front();
    const std::string path = ProductionIndexPath(table_->path());
    auto index =
        fs.Exists(path) ? AreaIndex::Open(binding, path) : AreaIndex::Create(binding, path);
    table_->SetStructuralIndexFlag(true);
    indexes_.insert(indexes_.begin(), std::move(index));
    production_open_ = true;
    return *indexes_.front();
  }
  for (const auto& index : indexes_) {
    if (index->path() == file) return *index;
  }
  indexes_.push_back(fs.Exists(file) ? AreaIndex::Open(binding, file)
                                     : AreaIndex::Create(binding, file));
  return *indexes_.back();
}

void WorkArea::IndexOn(const IndexOnRequest& definition, const std::string& file) {
  Flush();
  if (table_->read_only()) throw TableError("Table is read-only", table_->path(), kTableReadOnly);
  const std::string current = OrdName();
  IndexForNewTag(file).IndexOn(definition);
  // When the new tag cannot be focused, the tag that was controlling is tried by name.
  if (!OrdSetFocus(definition.tag)) OrdSetFocus(current);
  GoTop();
}

// The read lock's scope ends before the tag is destroyed. Only the first file holding the tag
// loses it.
bool WorkArea::DeleteTag(std::string_view tag) {
  Flush();
  const std::string current = OrdName();
  for (const auto& index : indexes_) {
    bool held = false;
    {
      auto access = index->Lock(CdxLockKind::kRead);
      held = index->FindTag(tag) != nullptr;
    }
    if (!held) continue;
    // The controlling order may be the one destroyed, and the positions after it move.
    OrdSetFocus(0);
    index->DeleteTag(tag);
    // When the destroyed tag was the controlling one, refocusing by its name fails and natural
    // order remains.
    if (!current.empty()) OrdSetFocus(current);
    return true;
  }
  return false;
}

void WorkArea::Reindex() {
  Flush();
  // A shared open without the file lock is refused before any index is touched.
  if (!table_->exclusive() && !table_->file_locked()) {
    throw TableError("Exclusive use required", "reindex " + alias_, kTableExclusiveNeeded);
  }
  for (const auto& index : indexes_) index->Reindex();
  GoTop();
}

}  // namespace morvento::xbase
