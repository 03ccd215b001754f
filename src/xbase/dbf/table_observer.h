// The one place where a table's record writes can be watched. Every change of a record's
// bytes (a field write flushed, a delete or recall, an append) passes through
// DbfTable::WriteRecord or DbfTable::AppendRecord, which call the observers of that table:
// an index keeps its keys in step here. Observers run while the writer holds the record's
// lock (and, for an append, the header lock), so the index sees the same order of changes as
// the file.
#ifndef MORVENTO_XBASE_DBF_TABLE_OBSERVER_H_
#define MORVENTO_XBASE_DBF_TABLE_OBSERVER_H_

#include <cstdint>
#include <span>

namespace morvento::xbase {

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
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_DBF_TABLE_OBSERVER_H_
