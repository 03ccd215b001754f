#include <cstdint>

#include "xbase/area/work_area.h"

#include "xbase/area/area_index.h"
#include "xbase/area/tag_order.h"
#include "xbase/dbf/table_error.h"

namespace morvento::xbase {

WorkArea::WorkArea(int number, std::string alias, std::unique_ptr<DbfTable> table,
                   const WorkAreaSettings& settings)
    : number_(number), alias_(std::move(alias)), table_(std::move(table)), settings_(settings) {
  buffer_ = table_->BlankRecord();
  GoTop();
}

WorkArea::~WorkArea() {
  try {
    Flush();
  } catch (...) {
    // A destructor must not throw; Close() flushes first and reports a failure.
  }
}

std::uint32_t WorkArea::First() {
  if (order_ != nullptr) return order_->First();
  return table_->RefreshRecordCount() > 0 ? 1 : 0;
}

std::uint32_t WorkArea::Last() {
  if (order_ != nullptr) return order_->Last();
  return table_->RefreshRecordCount();
}

std::uint32_t WorkArea::Next(std::uint32_t record) {
  if (order_ != nullptr) return order_->Next(record);
  // The count is re-read at the end: another process may have appended meanwhile.
  if (record >= table_->record_count() && record >= table_->RefreshRecordCount()) return 0;
  return record + 1;
}

std::uint32_t WorkArea::Previous(std::uint32_t record) {
  if (order_ != nullptr) return order_->Previous(record);
  return record > 1 ? record - 1 : 0;
}

void WorkArea::Load(std::uint32_t record) {
  table_->ReadRecord(record, buffer_);
  recno_ = record;
  eof_ = false;
  dirty_ = false;
}

void WorkArea::GoEof() {
  buffer_ = table_->BlankRecord();
  recno_ = table_->record_count() + 1;
  eof_ = true;
  dirty_ = false;
}

bool WorkArea::Visible() const {
  if (settings_.deleted_hidden && Deleted()) return false;
  return !filter_ || filter_();
}

bool WorkArea::SettleForward(std::uint32_t record) {
  for (; record != 0; record = Next(record)) {
    Load(record);
    if (Visible()) return true;
  }
  return false;
}

bool WorkArea::SettleBackward(std::uint32_t record) {
  for (; record != 0; record = Previous(record)) {
    Load(record);
    if (Visible()) return true;
  }
  return false;
}

void WorkArea::Moved() {
  for (const auto& relation : relations_) relation();
}

void WorkArea::GoTop() {
  Flush();
  bof_ = false;
  if (!SettleForward(First())) {
    GoEof();
    bof_ = true;
  }
  Moved();
}

void WorkArea::GoBottom() {
  Flush();
  bof_ = false;
  if (!SettleBackward(Last())) {
    GoEof();
    bof_ = true;
  }
  Moved();
}

void WorkArea::GoTo(std::uint32_t record) {
  Flush();
  bof_ = false;
  if (record >= 1 && (record <= table_->record_count() || record <= table_->RefreshRecordCount())) {
    Load(record);
  } else {
    GoEof();
  }
  Moved();
}

void WorkArea::Skip(std::int64_t count) {
  Flush();
  if (count == 0) {
    if (!eof_) Load(recno_);  // re-read: another process may have changed it
    Moved();
    return;
  }
  bof_ = false;
  for (; count > 0; --count) {
    if (eof_) break;
    if (!SettleForward(Next(recno_))) {
      GoEof();
      break;
    }
  }
  for (; count < 0; ++count) {
    const bool found = eof_ ? SettleBackward(Last()) : SettleBackward(Previous(recno_));
    if (!found) {
      // Past the first visible record: stay on it and say so.
      if (!SettleForward(First())) GoEof();
      bof_ = true;
      break;
    }
  }
  Moved();
}

bool WorkArea::Deleted() const { return !eof_ && buffer_[0] == kDbfDeletedFlag; }

std::size_t WorkArea::RequireField(std::string_view name) const {
  const auto index = table_->FieldIndex(name);
  if (!index) throw TableError("Variable does not exist", std::string(name), kTableNoSuchField);
  return *index;
}

Value WorkArea::FieldGet(std::size_t index) {
  if (index >= FieldCount()) {
    throw TableError("Field position out of range", std::to_string(index + 1), kTableNoSuchField);
  }
  return table_->GetValue(buffer_, index);
}

Value WorkArea::FieldGet(std::string_view name) { return FieldGet(RequireField(name)); }

void WorkArea::RequireWritableRecord(const char* operation) const {
  if (eof_)
    throw TableError("No current record", std::string(operation) + " " + alias_,
                     kTableNoSuchRecord);
  if (!table_->IsRecordLocked(recno_)) {
    throw TableError("Lock required",
                     std::string(operation) + " " + alias_ + " record " + std::to_string(recno_),
                     kTableLockRequired);
  }
}

void WorkArea::FieldPut(std::size_t index, const Value& value) {
  if (index >= FieldCount()) {
    throw TableError("Field position out of range", std::to_string(index + 1), kTableNoSuchField);
  }
  RequireWritableRecord("replace");
  table_->PutValue(buffer_, index, value);
  dirty_ = true;
}

void WorkArea::FieldPut(std::string_view name, const Value& value) {
  FieldPut(RequireField(name), value);
}

bool WorkArea::AppendBlank() {
  Flush();
  table_->UnlockAll();
  const std::vector<std::uint8_t> blank = table_->BlankRecord();
  const std::uint32_t record = table_->AppendRecord(blank);
  buffer_ = blank;
  recno_ = record;
  eof_ = bof_ = false;
  dirty_ = false;
  Moved();
  return table_->IsRecordLocked(record);
}

void WorkArea::Delete() {
  RequireWritableRecord("delete");
  buffer_[0] = kDbfDeletedFlag;
  dirty_ = true;
}

void WorkArea::Recall() {
  RequireWritableRecord("recall");
  buffer_[0] = kDbfLiveFlag;
  dirty_ = true;
}

bool WorkArea::RLock() {
  Flush();
  table_->UnlockAll();
  if (eof_) return false;
  if (!table_->LockRecord(recno_)) return false;
  // The buffer was read before the lock: another process may have written the record since.
  // What this area changes under the lock must start from the record as it is now.
  Load(recno_);
  return true;
}

bool WorkArea::LockRecord(std::uint32_t record) {
  Flush();
  if (!table_->LockRecord(record)) return false;
  if (!eof_ && record == recno_) Load(recno_);  // as RLock: start from the locked record
  return true;
}

bool WorkArea::FLock() {
  Flush();
  return table_->LockFile();
}

void WorkArea::Unlock() {
  // A refused write (a key a candidate tag holds) still lets the locks go.
  try {
    Flush();
  } catch (...) {
    table_->UnlockAll();
    throw;
  }
  table_->UnlockAll();
}

void WorkArea::Flush() {
  if (!dirty_) return;
  dirty_ = false;
  try {
    table_->WriteRecord(recno_, buffer_);
  } catch (...) {
    // The write was refused or failed: the buffer shows again what the file holds, so the
    // refused value is neither read back nor written by a later flush.
    try {
      table_->ReadRecord(recno_, buffer_);
    } catch (...) {
      // The first error says more than this one.
    }
    throw;
  }
}

void WorkArea::Commit() {
  Flush();
  table_->Commit();
}

void WorkArea::Zap() {
  Flush();
  table_->Zap();
  GoTop();
}

void WorkArea::Pack() {
  Flush();
  table_->Pack();
  GoTop();
}

bool WorkArea::Locate(const std::function<bool()>& condition, bool continuing) {
  Flush();
  bof_ = false;
  std::uint32_t record = continuing ? (eof_ ? 0 : Next(recno_)) : First();
  found_ = false;
  for (; record != 0; record = Next(record)) {
    Load(record);
    if (Visible() && condition()) {
      found_ = true;
      break;
    }
  }
  if (!found_) GoEof();
  Moved();
  return found_;
}

}  // namespace morvento::xbase
