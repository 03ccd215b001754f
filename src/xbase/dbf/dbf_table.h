// One open DBF table file (with its FPT memo file): header, records, field values, locks.
//
// Sharing rules kept here:
//  1. Records are always read from the file, never from a cache, so another process's
//     changes show in the next read.
//  2. The record count is cached, and re-read from the header where a stale value would do
//     harm: before reading a record past the cached count, and on every append.
//  3. An append takes the header lock, re-reads the count, writes the record at
//     header length + count * record length (then the end-of-file byte), writes count + 1 and
//     the date into the header, and only then releases the header lock. The new record's lock
//     is taken before its bytes are written: a process that holds the whole-file lock (which
//     covers every record byte) keeps appenders out instead of finding a record it did not
//     expect.
//  6. A wait for a lock that another process holds (header lock, new record's lock) lasts at
//     most the context's lock_wait; then the operation raises LockTimeout having written
//     nothing.
//  4. Every record write goes through WriteRecord/AppendRecord, where observers see it.
//  5. The file is never truncated in shared mode: another process may have written a record
//     past the count it has not yet published.
// In exclusive mode no other process can have the file open, so record and header locks are
// not taken at all.
//
// Lock order, the same in every process that shares the files: the DBF lock first (the record's
// lock, or the header lock for an append), then the index's lock, which the observers take
// while the DBF lock is held. Code that holds an index lock never waits for a record or header
// lock: two writers taking them in opposite orders would wait on each other forever.
#ifndef MORVENTO_XBASE_DBF_DBF_TABLE_H_
#define MORVENTO_XBASE_DBF_DBF_TABLE_H_

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "xbase/core/lock_wait.h"
#include "xbase/core/value.h"
#include "xbase/dbf/dbf_format.h"
#include "xbase/dbf/dbt_file.h"
#include "xbase/dbf/fpt_file.h"
#include "xbase/dbf/table_observer.h"

namespace morvento::xbase {

// What the table engine needs from the run: the file system, the clock (for the header's
// last-update date) and how long to wait for a lock that another process holds.
struct TableContext {
  platform::FileSystem& fs;
  const platform::Clock& clock;
  std::chrono::milliseconds lock_wait = kDefaultLockWait;
  // An observer every table opened with this context gets first (a test that stops a run at
  // a point of a write); none when null.
  RecordObserver* watcher = nullptr;
};

enum class ShareMode { kShared, kExclusive };

// One field of a table to create: name (up to 10 characters), type letter, length, decimals.
// Lengths of D (8), L (1), M (10), I (4), B, Y and T (8) are fixed and may be given as 0.
struct FieldDefinition {
  std::string name;
  char type = 'C';
  int length = 0;
  int decimals = 0;
};

class DbfTable {
 public:
  ~DbfTable();
  DbfTable(const DbfTable&) = delete;
  DbfTable& operator=(const DbfTable&) = delete;

  // Opens a table. Answers nullptr when another process holds the table in a conflicting
  // share mode (the caller sets its network-error flag): any program where the system enforces
  // share modes, our own processes everywhere. A missing or unreadable
  // file raises TableError; a damaged header raises TableCorruption.
  static std::unique_ptr<DbfTable> Open(const TableContext& context, const std::string& path,
                                        ShareMode mode, bool read_only = false);

  // Creates an empty table (and its memo file when a field is a memo) in place of any file of
  // that name: version 0x03, or 0xF5 with memo fields; code page mark 0x03; one 0x00 after the
  // terminator; the end-of-file byte. Raises TableError for a field list that cannot be stored.
  static void Create(const TableContext& context, const std::string& path,
                     const std::vector<FieldDefinition>& fields);

  const std::string& path() const { return file_->path(); }
  // The file system and clock the table was opened with (for files that go with it).
  const TableContext& context() const { return context_; }
  const DbfHeader& header() const { return header_; }
  const std::vector<DbfField>& fields() const { return header_.fields; }
  std::vector<FieldDefinition> Structure() const;  // the visible fields, as Create takes them
  // Position of a field by name without regard to case; system fields are not found.
  std::optional<std::size_t> FieldIndex(std::string_view name) const;
  bool exclusive() const { return mode_ == ShareMode::kExclusive; }
  bool read_only() const { return read_only_; }
  // False when the table has memo fields but no memo file was found beside it.
  bool has_memo_file() const { return memo_ != nullptr || dbt_memo_ != nullptr; }
  std::size_t record_length() const { return header_.record_length; }

  // The cached record count, and the count re-read from the file.
  std::uint32_t record_count() const { return header_.record_count; }
  std::uint32_t RefreshRecordCount();

  // Reads record `record` (1..count) into `out` (record_length() bytes). Raises TableError
  // when the record does not exist, TableCorruption when the file ends inside it.
  void ReadRecord(std::uint32_t record, std::span<std::uint8_t> out);
  // Replaces the bytes of an existing record; observers see the change.
  void WriteRecord(std::uint32_t record, std::span<const std::uint8_t> bytes);
  // Adds a record as rule 3 says and answers its number; the new record stays locked. Raises
  // LockTimeout, with the file unchanged, when the header lock or the new record's lock stays
  // held by another process for longer than the context's lock_wait.
  std::uint32_t AppendRecord(std::span<const std::uint8_t> bytes);
  // A live record with every field empty.
  std::vector<std::uint8_t> BlankRecord() const;

  // Field values of a record buffer. Memo values are read from, and written to, the memo
  // file at once; the block number goes into the buffer. A NULL of a nullable field reads as
  // NIL, and writing NIL to it sets its NULL flag.
  Value GetValue(std::span<const std::uint8_t> record, std::size_t field);
  void PutValue(std::span<std::uint8_t> record, std::size_t field, const Value& value);

  // Record locks (1 byte at 1,000,000,000 + record); many may be held at once.
  bool LockRecord(std::uint32_t record);
  void UnlockRecord(std::uint32_t record);
  bool IsRecordLocked(std::uint32_t record) const;
  const std::set<std::uint32_t>& locked_records() const { return locked_records_; }
  // The whole-file lock; taking it releases the record locks, as they are inside it.
  bool LockFile();
  bool file_locked() const { return file_locked_; }
  // Releases every record lock and the file lock.
  void UnlockAll();

  // Pushes written data of the table and its memo file to the storage device.
  void Commit();
  // Removes every record (and memo). Needs an exclusive open or the file lock.
  void Zap();
  // Removes the deleted records and renumbers the rest. Needs an exclusive open or the file
  // lock. Memo blocks of removed records are not reclaimed.
  void Pack();
  // Sets or clears flag 0x01 (a structural index accompanies the table).
  void SetStructuralIndexFlag(bool present);

  void AddObserver(RecordObserver* observer);
  void RemoveObserver(RecordObserver* observer);
  // Tells the observers that a write passed `point`. The table calls it for its own steps;
  // an observer that does part of the write (an index) calls it for the points of its part.
  // An observer that throws fails the write as a disk failing at that moment would.
  void ReachWritePoint(WritePoint point, std::uint32_t record);

 private:
  DbfTable(const TableContext& context, std::unique_ptr<platform::File> file, ShareMode mode,
           bool read_only);

  void LoadHeader();
  void OpenMemoFile();
  void ComputeNullBits();
  void RequireWritable() const;
  void RequireExclusiveUse(const char* operation) const;
  void WriteHeaderCountAndDate(std::uint32_t count);
  void WriteEndOfFile(std::uint32_t count);
  FptFile& Memo(const DbfField& field);
  std::uint32_t StoreMemo(std::uint32_t old_block, std::string_view value);
  bool IsNull(std::span<const std::uint8_t> record, std::size_t field) const;
  void SetNull(std::span<std::uint8_t> record, std::size_t field, bool null) const;
  bool TakeHeaderLock();
  void ReleaseHeaderLock(bool taken);
  // Waits up to the context's bound for an exclusive lock of another process to go; raises
  // LockTimeout naming `what` when it stays.
  void WaitForLock(std::uint64_t offset, std::uint64_t length, const std::string& what);

  TableContext context_;
  std::unique_ptr<platform::File> file_;
  std::unique_ptr<FptFile> memo_;
  std::unique_ptr<DbtFile> dbt_memo_;  // a dBASE III table's memos, read only
  bool memo_missing_ = false;
  ShareMode mode_;
  bool read_only_;
  DbfHeader header_;
  std::vector<int> null_bits_;  // per field: bit in _NullFlags, or -1
  std::optional<std::size_t> null_flags_field_;
  std::set<std::uint32_t> locked_records_;
  bool file_locked_ = false;
  bool modified_ = false;
  std::vector<RecordObserver*> observers_;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_DBF_DBF_TABLE_H_
