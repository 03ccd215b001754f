// The one place where a table's record writes can be watched. Every change of a record's
// bytes (a field write flushed, a delete or recall, an append) passes through
// DbfTable::WriteRecord or DbfTable::AppendRecord, which call the observers of that table:
// an index keeps its keys in step here. Observers run while the writer holds the record's
// lock (and, for an append, the header lock), so the index sees the same order of changes as
// the file.
//
// A write also passes named points between its steps (WritePoint), where the files hold a
// state that another process may find if the writer dies there. Observers hear of each point
// as it is passed; a test stops a process at one to show that every such state is one the
// other processes and a reindex cope with.
#ifndef MORVENTO_XBASE_DBF_TABLE_OBSERVER_H_
#define MORVENTO_XBASE_DBF_TABLE_OBSERVER_H_

#include <cstdint>
#include <span>
#include <string_view>

namespace morvento::xbase {

// The points of a record write, in the order a write passes them. A memo value is stored
// (kMemoWritten) when the field is set, before its record is written; only an append passes
// kCountWritten; the index points are passed only when an index is open on the table, and
// kBetweenTags only between two tags whose keys the write changes.
enum class WritePoint {
  // A memo value is in the memo file (a block appended, or an old block rewritten in place);
  // the record that points to it is not written yet.
  kMemoWritten,
  // The record's bytes are in the table file. An append has not yet counted it in the header.
  kRecordWritten,
  // An append's new record count is in the header; the index does not know the record yet.
  kCountWritten,
  // The index holds its write lock and has computed the keys; no tag has changed yet.
  kIndexDue,
  // One tag has its new keys and at least one more tag is still to change.
  kBetweenTags,
  // Every tag has its new keys; the index has not yet announced the change to the other
  // processes (its change counter).
  kIndexWritten,
};

inline constexpr WritePoint kAllWritePoints[] = {
    WritePoint::kMemoWritten, WritePoint::kRecordWritten, WritePoint::kCountWritten,
    WritePoint::kIndexDue,    WritePoint::kBetweenTags,   WritePoint::kIndexWritten,
};

constexpr std::string_view WritePointName(WritePoint point) {
  switch (point) {
    case WritePoint::kMemoWritten:
      return "memo written";
    case WritePoint::kRecordWritten:
      return "record written";
    case WritePoint::kCountWritten:
      return "count written";
    case WritePoint::kIndexDue:
      return "index due";
    case WritePoint::kBetweenTags:
      return "between tags";
    case WritePoint::kIndexWritten:
      return "index written";
  }
  return "?";
}

class RecordObserver {
 public:
  virtual ~RecordObserver() = default;

  // Called before the bytes of record `record` are written. `old_record` is empty for an
  // append. A throw here cancels the write (a duplicate key in a candidate tag).
  virtual void BeforeWrite(std::uint32_t record, std::span<const std::uint8_t> old_record,
                           std::span<const std::uint8_t> new_record) = 0;
  // Called after the bytes are in the file (and, for an append, the header count too).
  virtual void AfterWrite(std::uint32_t record, std::span<const std::uint8_t> new_record) = 0;
  // Called instead of AfterWrite when the write announced by BeforeWrite did not happen
  // (another observer refused it, or writing the file failed): what BeforeWrite prepared or
  // took is let go.
  virtual void WriteAbandoned(std::uint32_t record) { (void)record; }
  // Called after pack or zap renumbered or removed records: derived data must be rebuilt.
  virtual void AfterRebuild() = 0;
  // Called as a write passes `point`. `record` is the record written, or 0 for a memo value
  // stored before its record is known.
  virtual void Reached(WritePoint point, std::uint32_t record) {
    (void)point;
    (void)record;
  }
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_DBF_TABLE_OBSERVER_H_
