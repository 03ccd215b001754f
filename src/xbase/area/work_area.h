// A work area: one open table with a record pointer, a record buffer and the area's filter,
// relations and index order.
//
// States of the record pointer:
//   on a record   1 <= recno <= count; the buffer holds that record's bytes
//   end of file   recno = count + 1 (a blank "phantom" record is in the buffer), eof true
//   bof           set by a skip backwards past the first visible record; the pointer then
//                 stays on that first record (or at end of file when nothing is visible)
// A record is visible when it is not hidden as deleted (the process-wide switch) and the
// filter accepts it. go top, go bottom, skip and locate move over visible records only;
// go to a record number does not look at visibility.
//
// Field writes change the buffer; the buffer goes to the file (through DbfTable::WriteRecord,
// where an index sees it) before the pointer moves, on commit, unlock and close. In shared
// mode a record is written only while this area holds its lock: writing without it would let
// two writers overwrite each other's changes.
#ifndef MORVENTO_XBASE_AREA_WORK_AREA_H_
#define MORVENTO_XBASE_AREA_WORK_AREA_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "xbase/area/index_on_request.h"
#include "xbase/core/letter_case.h"
#include "xbase/core/value.h"
#include "xbase/dbf/dbf_table.h"

namespace morvento::xbase {

class AreaIndex;
class FunctionTable;
class TagOrder;

// The order in which navigation walks the records. Natural order (record numbers) is built
// in; an index tag implements this to walk in key order. Record number 0 means "none".
class RecordOrder {
 public:
  virtual ~RecordOrder() = default;
  virtual std::uint32_t First() = 0;
  virtual std::uint32_t Last() = 0;
  virtual std::uint32_t Next(std::uint32_t record) = 0;
  virtual std::uint32_t Previous(std::uint32_t record) = 0;
};

// Settings shared by every work area of a run.
struct WorkAreaSettings {
  bool deleted_hidden = false;  // deleted records are skipped by every navigation
  bool soft_seek = false;       // a seek that finds nothing stands on the next key
  // The functions index key and FOR expressions may call; the standard ones when null.
  std::shared_ptr<const FunctionTable> key_functions;
  // The installation's letter-case rule of UPPER()/LOWER() in keys (see AreaIndex::Binding).
  LetterCase letter_case = LetterCase::kAscii;
  // Where the indexes' lines for the run's log go; nowhere when empty.
  std::function<void(std::string_view)> log;
};

class WorkArea {
 public:
  WorkArea(int number, std::string alias, std::unique_ptr<DbfTable> table,
           const WorkAreaSettings& settings);
  ~WorkArea();
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  int number() const { return number_; }
  const std::string& alias() const { return alias_; }
  DbfTable& table() { return *table_; }

  // Navigation.
  void GoTop();
  void GoBottom();
  void GoTo(std::uint32_t record);
  void Skip(std::int64_t count = 1);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool Found() const { return found_; }
  std::uint32_t RecNo() const { return recno_; }
  // The record count, re-read from the file.
  std::uint32_t RecCount() { return table_->RefreshRecordCount(); }
  bool Deleted() const;

  // Fields, by position from 0 or by name without regard to case. An unknown name or
  // position raises TableError.
  std::size_t FieldCount() const { return table_->fields().size(); }
  std::optional<std::size_t> FieldPos(std::string_view name) const {
    return table_->FieldIndex(name);
  }
  Value FieldGet(std::size_t index);
  Value FieldGet(std::string_view name);
  void FieldPut(std::size_t index, const Value& value);
  void FieldPut(std::string_view name, const Value& value);

  // Appends a blank record, releasing this area's other locks; the new record is current and
  // locked. Answers false (the caller's network-error flag) when its lock was not obtained.
  bool AppendBlank();
  void Delete();
  void Recall();

  // Locks the current record, releasing the other locks of this area first.
  bool RLock();
  // Locks one more record without releasing the others.
  bool LockRecord(std::uint32_t record);
  bool FLock();
  void Unlock();
  // Writes the buffer and pushes the files to the storage device.
  void Commit();
  // Writes the buffer if it was changed.
  void Flush();
  void Zap();
  void Pack();

  // The filter is asked with this area positioned on the candidate record.
  void SetFilter(std::function<bool()> filter) { filter_ = std::move(filter); }
  void ClearFilter() { filter_ = nullptr; }
  bool has_filter() const { return static_cast<bool>(filter_); }
  // A relation is called after every move of this area to reposition its child area.
  void AddRelation(std::function<void()> on_move) { relations_.push_back(std::move(on_move)); }
  void ClearRelations() { relations_.clear(); }
  // Walks from the top (or, continuing, from the record after the current one) to the first
  // visible record for which `condition` holds; answers and sets Found().
  bool Locate(const std::function<bool()>& condition, bool continuing = false);
  // The order navigation follows; nullptr for natural order. Not owned.
  void SetOrder(RecordOrder* order) { order_ = order; }
  RecordOrder* order() const { return order_; }
  void SetFound(bool found) { found_ = found; }

  // Index orders (work_area_order.cc). Order 0 is natural order; orders 1.. are the tags of
  // the open index files, the production index first, each file's tags in file order.
  //
  // Opens the table's production index when its header announces one; CdxCorruption when it
  // is damaged.
  void OpenProductionIndex();
  // Opens one more index file (relative paths as the file system takes them).
  void OpenIndex(const std::string& path);
  const std::vector<std::unique_ptr<AreaIndex>>& indexes() const { return indexes_; }
  int OrdCount();
  // Makes a tag (by name without regard to case) or an order number the controlling order;
  // the record pointer does not move. Answers false, changing nothing, when there is none.
  bool OrdSetFocus(std::string_view tag);
  bool OrdSetFocus(int position);
  int OrdNumber() const { return order_number_; }
  // The controlling tag's name, key and FOR expressions; empty in natural order.
  std::string OrdName();
  std::string OrdKey();
  std::string OrdFor();
  // Seeks a key in the controlling order and sets Found(): a text shorter than the key finds
  // keys that begin with it. Not found: end of file, or with soft seek (the process-wide
  // switch unless given) the next visible key in order. With `last`, the last match. Raises
  // TableError in natural order.
  bool Seek(const Value& key, std::optional<bool> soft = std::nullopt, bool last = false);
  // Creates (or replaces) a tag in the production index (created when missing) or in `file`,
  // makes it the controlling order and goes to the top.
  void IndexOn(const IndexOnRequest& definition, const std::string& file = {});
  // Destroys a tag of any open index file; false when there is none.
  bool DeleteTag(std::string_view tag);
  // Rebuilds every tag of every open index file. Needs exclusive use or the file lock.
  void Reindex();

 private:
  std::uint32_t First();
  std::uint32_t Last();
  std::uint32_t Next(std::uint32_t record);
  std::uint32_t Previous(std::uint32_t record);
  void Load(std::uint32_t record);
  void GoEof();
  bool Visible() const;
  // From `record` on (walking with Next or Previous), positions on the first visible record;
  // answers false when there is none.
  bool SettleForward(std::uint32_t record);
  bool SettleBackward(std::uint32_t record);
  void Moved();
  void RequireWritableRecord(const char* operation) const;
  std::size_t RequireField(std::string_view name) const;

  int number_;
  std::string alias_;
  std::unique_ptr<DbfTable> table_;
  const WorkAreaSettings& settings_;
  std::vector<std::uint8_t> buffer_;
  std::uint32_t recno_ = 0;
  bool eof_ = true;
  bool bof_ = true;
  bool found_ = false;
  bool dirty_ = false;
  std::function<bool()> filter_;
  std::vector<std::function<void()>> relations_;
  RecordOrder* order_ = nullptr;
  // Declared after table_ so that they go first: they observe it.
  std::vector<std::unique_ptr<AreaIndex>> indexes_;
  bool production_open_ = false;  // indexes_[0] is the production index
  std::unique_ptr<TagOrder> tag_order_;
  int order_number_ = 0;

  AreaIndex& IndexForNewTag(const std::string& file);
  TagOrder* RequireTagOrder(const char* operation) const;
  bool SeekSettle(TagOrder& order, const std::string& key, bool soft, bool last);
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_AREA_WORK_AREA_H_
