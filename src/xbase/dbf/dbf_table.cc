/*
 * Opens, creates and edits a DBF table held in a platform file. Open takes a byte lock for the
 * open mode, loads the header, maps each nullable field to a bit of the null-flags system field,
 * and opens the DBT or FPT memo file beside the table. Records are read and written whole by
 * number, and GetValue and PutValue convert one field of a record buffer, using the memo file for
 * memo fields. Each record write is announced to the RecordObservers through AnnouncedWrite.
 * Byte-range locks in the file guard appends, records and the whole file, and an exclusive open
 * needs none of them.
 */
#include "xbase/dbf/dbf_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

#include "platform/platform_error.h"
#include "platform/windows_path.h"
#include "xbase/core/lock_wait.h"
#include "xbase/core/scope_exit.h"
#include "xbase/dbf/dbf_field_codec.h"
#include "xbase/dbf/table_error.h"
#include "xbase/dbf/table_locks.h"

namespace morvento::xbase {
namespace {

using platform::LockMode;
using platform::PlatformError;

// The folder and the file name of a path ("" for the current folder).
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  // Only '/' separates folders. A path directly under the root keeps "/" as its folder, so it is
  // not mistaken for the current folder. Example: "data/T.DBF" gives {"data", "T.DBF"}.
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

// The path with its extension replaced, in the case of the extension it had.
std::string WithExtension(const std::string& path, std::string_view upper_extension) {
  const auto [folder, name] = SplitPath(path);
  // The case of the new extension follows the first character after the dot. Examples:
  // "data/sales.dbf" with ".FPT" gives "data/sales.fpt", "SALES.DBF" gives "SALES.FPT", and
  // "notes" with no dot gives "notes.FPT".
  const auto dot = name.rfind('.');
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  const bool lower = dot != std::string::npos && dot + 1 < name.size() &&
                     std::islower(static_cast<unsigned char>(name[dot + 1]));
  std::string extension(upper_extension);
  if (lower) {
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return (folder.empty() ? "" : folder + "/") + base + extension;
}

// The fixed length of a type, or 0 when the caller chooses it.
int FixedLength(char type) {
  // C, N and F return 0 and take the length the caller asks for. A memo field created here always
  // gets the 10-byte text form of the block number.
  switch (type) {
    case 'D':
    case 'B':
    case 'Y':
    case 'T':
      return 8;
    case 'L':
      return 1;
    case 'M':
      return kDbfMemoPointerTextLength;
    case 'I':
      return 4;
    default:
      return 0;
  }
}

void ValidateField(const FieldDefinition& definition, DbfField& field) {
  // bad never returns: every failure throws TableError with kTableBadStructure, and later checks
  // rely on that.
  const auto bad = [&](const std::string& why) {
    throw TableError("Invalid field " + definition.name + ": " + why, "create", kTableBadStructure);
  };
  if (definition.name.empty() || definition.name.size() > kDbfMaxFieldNameLength)
    bad("name length");
  // This is reached only with a nonempty name, because an empty one was rejected just above.
  if (!std::isalpha(static_cast<unsigned char>(definition.name[0])))
    bad("name must start with a letter");
  for (char c : definition.name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') bad("character in name");
  }
  // The type letter is accepted in either case. Only these ten types can be created, so new tables
  // never hold V, Q, '0', G, P or W fields.
  const char type = static_cast<char>(std::toupper(static_cast<unsigned char>(definition.type)));
  if (std::string_view("CNFDLMIBYT").find(type) == std::string_view::npos) bad("type");
  int length = FixedLength(type);
  if (length == 0) {
    length = definition.length;
  } else if (definition.length != 0 && definition.length != length) {
    bad("length of a " + std::string(1, type) + " field is " + std::to_string(length));
  }
  // The limits are 254 for C, 20 for N and F, and the fixed length for other types, so the check
  // below can only reject C, N or F lengths.
  const int max_length = type == 'C' ? 254 : (type == 'N' || type == 'F') ? 20 : length;
  if (length < 1 || length > max_length) bad("length");
  int decimals = definition.decimals;
  if (type == 'N' || type == 'F') {
    // Nonzero decimals must leave room for at least a digit and the point. Example: an N field of
    // length 5 allows at most 3 decimals.
    if (decimals < 0 || decimals > 15 || (decimals > 0 && decimals > length - 2)) bad("decimals");
  } else if (type == 'B') {
    if (decimals < 0 || decimals > 15) bad("decimals");
  } else if (type == 'Y') {
    // Y is always stored with 4 decimals, whatever was asked. The remaining types ignore the
    // requested decimals and get 0.
    decimals = 4;
  } else {
    decimals = 0;
  }
  // The name is stored in upper case, so the duplicate check in Create treats "Name" and "NAME" as
  // the same field.
  field.name.clear();
  for (char c : definition.name)
    field.name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  field.type = type;
  field.length = static_cast<std::uint8_t>(length);
  field.decimals = static_cast<std::uint8_t>(decimals);
}

}  // namespace

DbfTable::DbfTable(const TableContext& context, std::unique_ptr<platform::File> file,
                   ShareMode mode, bool read_only)
    : context_(context), file_(std::move(file)), mode_(mode), read_only_(read_only) {}

DbfTable::~DbfTable() {
  try {
    UnlockAll();
  } catch (...) {
    // Closing the descriptor below drops every lock of this open anyway.
  }
}

std::unique_ptr<DbfTable> DbfTable::Open(const TableContext& context, const std::string& path,
                                         ShareMode mode, bool read_only) {
  // The share mode keeps other programs out where the system enforces it; the open-mode byte
  // below does the same between our own processes everywhere.
  const platform::Sharing sharing =
      mode == ShareMode::kExclusive ? platform::Sharing::kExclusive : platform::Sharing::kShared;
  std::unique_ptr<platform::File> file;
  try {
    // A sharing violation is not an error. Open returns nullptr, just as it does when the
    // open-mode lock below is refused, so the caller sees the table in use either way.
    file = context.fs.OpenWithSharing(
        path, read_only ? platform::OpenMode::kReadOnly : platform::OpenMode::kReadWrite, sharing);
  } catch (const platform::SharingViolation&) {
    return nullptr;
  } catch (const PlatformError& e) {
    throw TableError("Open error: " + std::string(e.what()), path, kTableOpenError);
  }
  const LockMode open_lock =
      mode == ShareMode::kExclusive ? LockMode::kExclusive : LockMode::kShared;
  // Shared opens take a shared lock on the mode byte and can hold it together. An exclusive open
  // needs the byte exclusively, so it fails while any other open exists.
  if (!file->TryLock(kOpenModeLockOffset, 1, open_lock)) return nullptr;
  std::unique_ptr<DbfTable> table(new DbfTable(context, std::move(file), mode, read_only));
  // LoadHeader must come first, because the two steps after it read header_.fields. If any step
  // throws, the unique_ptr destroys the table and its destructor releases the locks.
  table->LoadHeader();
  table->ComputeNullBits();
  table->OpenMemoFile();
  if (context.watcher != nullptr) table->AddObserver(context.watcher);
  return table;
}

void DbfTable::LoadHeader() {
  std::vector<std::uint8_t> bytes(kDbfHeaderSize);
  // Two reads are needed: the first gets the fixed 32 bytes that give the header length, and the
  // second gets the whole header. Resizing to what ReadAt returned lets a short file be reported
  // as truncated by the decoders.
  bytes.resize(file_->ReadAt(0, bytes));
  const std::size_t length = DbfHeaderLength(bytes, path());
  bytes.resize(length);
  bytes.resize(file_->ReadAt(0, bytes));
  // The size is taken after the header: an appender writes its record before the count, so a
  // count read first is always covered by a size read later, however the two interleave.
  const std::uint64_t size = file_->Size();
  header_ = DecodeDbfHeader(bytes, size, path());
}

void DbfTable::ComputeNullBits() {
  // -1 marks a field with no null bit. Nullable fields get bits in descriptor order, and V or Q
  // fields also use the next bit. Example: A nullable, B nullable and of type V, C nullable give A
  // bit 0, B bit 1 and C bit 3.
  null_bits_.assign(header_.fields.size(), -1);
  int bit = 0;
  for (std::size_t i = 0; i < header_.fields.size(); ++i) {
    const DbfField& field = header_.fields[i];
    if (field.type == '0' && field.is_system()) null_flags_field_ = i;
    if (field.is_nullable()) null_bits_[i] = bit++;
    if (field.type == 'V' || field.type == 'Q') ++bit;  // varying length flag
  }
}

void DbfTable::OpenMemoFile() {
  const bool has_memo = std::any_of(header_.fields.begin(), header_.fields.end(),
                                    [](const DbfField& f) { return f.is_memo(); });
  // A missing memo file does not stop the open; memo_missing_ is set instead. Reading a nonzero
  // memo block later fails in Memo().
  if (!has_memo) return;
  // A dBASE III table (version 0x83) keeps its memos in a DBT file, every other one in an FPT.
  const bool dbt = header_.version == kDbfVersionDbtMemo;
  const std::string expected = WithExtension(path(), dbt ? ".DBT" : ".FPT");
  const auto [folder, name] = SplitPath(expected);
  // The memo file is found by name ignoring case, and the spelling found on disk is used to open
  // it.
  const auto found = platform::FindEntryIgnoringCase(context_.fs, folder, name);
  if (!found) {
    memo_missing_ = true;
    return;
  }
  const std::string memo_path = folder.empty() ? *found : folder + "/" + *found;
  if (dbt) {
    dbt_memo_ = DbtFile::Open(context_.fs, memo_path);
  } else {
    memo_ = FptFile::Open(context_.fs, memo_path, read_only_);
  }
}

std::vector<FieldDefinition> DbfTable::Structure() const {
  std::vector<FieldDefinition> definitions;
  for (const DbfField& field : header_.fields) {
    // System fields, such as the null-flags field, are hidden from callers. FieldIndex skips them
    // the same way.
    if (field.is_system()) continue;
    definitions.push_back({field.name, field.type, field.length, field.decimals});
  }
  return definitions;
}

std::optional<std::size_t> DbfTable::FieldIndex(std::string_view name) const {
  for (std::size_t i = 0; i < header_.fields.size(); ++i) {
    const DbfField& field = header_.fields[i];
    if (!field.is_system() && platform::NamesEqualIgnoringCase(field.name, name)) return i;
  }
  return std::nullopt;
}

std::uint32_t DbfTable::RefreshRecordCount() {
  std::array<std::uint8_t, 4> bytes{};
  // The count is read from the file each time, because other processes may have appended records.
  file_->ReadExactlyAt(kDbfRecordCountOffset, bytes);
  header_.record_count = LoadLE32(bytes.data());
  return header_.record_count;
}

void DbfTable::ReadRecord(std::uint32_t record, std::span<std::uint8_t> out) {
  // The count is refreshed only when the number is outside the cached range. A record appended by
  // another process can then be read without re-reading the header for every record.
  if (record == 0 || record > header_.record_count) RefreshRecordCount();
  if (record == 0 || record > header_.record_count) {
    throw TableError("Record out of range", path() + " record " + std::to_string(record),
                     kTableNoSuchRecord);
  }
  const std::uint64_t offset =
      header_.header_length + std::uint64_t{record - 1} * header_.record_length;
  // `out` must hold at least record_length bytes, and exactly that many are read.
  if (file_->ReadAt(offset, out.first(header_.record_length)) != header_.record_length) {
    throw TableCorruption(path(), offset, "the file ends inside record " + std::to_string(record));
  }
}

void DbfTable::RequireWritable() const {
  if (read_only_) throw TableError("Table is read-only", path(), kTableReadOnly);
}

void DbfTable::RequireExclusiveUse(const char* operation) const {
  RequireWritable();
  // Holding the whole-file lock counts as exclusive use for zap and pack.
  if (!exclusive() && !file_locked_) {
    throw TableError("Exclusive use required", std::string(operation) + " " + path(),
                     kTableExclusiveNeeded);
  }
}

namespace {

// A record write told to the table's observers. The constructor calls BeforeWrite on each;
// when one refuses the write (throws), the observers told before it hear WriteAbandoned. Once
// the bytes are in the file, Completed calls AfterWrite; leaving the scope without it (the file
// write failed) tells every observer the write was abandoned, so none keeps what it prepared
// (an index lock) for a write that never came.
class AnnouncedWrite {
 public:
  AnnouncedWrite(const std::vector<RecordObserver*>& observers, std::uint32_t record,
                 std::span<const std::uint8_t> old_record, std::span<const std::uint8_t> new_record)
      : observers_(observers), record_(record) {
    try {
      for (RecordObserver* observer : observers_) {
        observer->BeforeWrite(record, old_record, new_record);
        // told_ counts only observers whose BeforeWrite returned. The observer that threw is not
        // sent WriteAbandoned.
        ++told_;
      }
    } catch (...) {
      Abandon();
      throw;
    }
  }
  ~AnnouncedWrite() {
    // When the file write throws, completed_ is still false, so every observer that was told hears
    // WriteAbandoned.
    if (!completed_) Abandon();
  }
  AnnouncedWrite(const AnnouncedWrite&) = delete;
  AnnouncedWrite& operator=(const AnnouncedWrite&) = delete;

  void Completed(std::span<const std::uint8_t> new_record) {
    // completed_ is set before the AfterWrite calls, so an AfterWrite that throws cannot lead the
    // destructor to abandon a write that is already in the file.
    completed_ = true;
    for (RecordObserver* observer : observers_) observer->AfterWrite(record_, new_record);
  }

 private:
  void Abandon() {
    for (std::size_t i = 0; i < told_; ++i) observers_[i]->WriteAbandoned(record_);
  }

  // This is a reference to the table's own list, which must outlive the object.
  const std::vector<RecordObserver*>& observers_;
  std::uint32_t record_;
  std::size_t told_ = 0;
  bool completed_ = false;
};

}  // namespace

void DbfTable::WriteRecord(std::uint32_t record, std::span<const std::uint8_t> bytes) {
  RequireWritable();
  std::vector<std::uint8_t> old(header_.record_length);
  ReadRecord(record, old);  // checks the range, and the observers need the old keys
  // The write is announced after the range check and before the file write. An observer that
  // refuses it stops the write with nothing written.
  AnnouncedWrite write(observers_, record, old, bytes);
  const std::uint64_t offset =
      header_.header_length + std::uint64_t{record - 1} * header_.record_length;
  // Exactly record_length bytes are written, so `bytes` must be at least that long.
  file_->WriteAt(offset, bytes.first(header_.record_length));
  modified_ = true;
  // Observers hear kRecordWritten before AfterWrite, for the same record number.
  ReachWritePoint(WritePoint::kRecordWritten, record);
  write.Completed(bytes);
}

void DbfTable::WaitForLock(std::uint64_t offset, std::uint64_t length, const std::string& what) {
  // Waits up to context_.lock_wait and then raises LockTimeout.
  if (!file_->LockWithin(offset, length, LockMode::kExclusive, context_.lock_wait)) {
    throw LockTimeout(what, path(), context_.lock_wait);
  }
}

bool DbfTable::TakeHeaderLock() {
  // The return value records whether a lock was taken, so that ReleaseHeaderLock unlocks only what
  // was locked. An exclusive open needs no header lock.
  if (exclusive()) return false;
  WaitForLock(kHeaderLockOffset, 1, "header lock");
  return true;
}

void DbfTable::ReleaseHeaderLock(bool taken) {
  if (taken) file_->Unlock(kHeaderLockOffset, 1);
}

void DbfTable::WriteHeaderCountAndDate(std::uint32_t count) {
  const platform::CivilTime now = context_.clock.Now();
  std::array<std::uint8_t, 7> bytes{};
  bytes[0] = EncodeYearByte(header_.version, now.year);
  bytes[1] = static_cast<std::uint8_t>(now.month);
  bytes[2] = static_cast<std::uint8_t>(now.day);
  StoreLE32(&bytes[3], count);
  // The date bytes 1 to 3 and the count bytes 4 to 7 are adjacent, so one 7-byte write at offset 1
  // updates both.
  file_->WriteAt(kDbfDateOffset, bytes);
}

void DbfTable::WriteEndOfFile(std::uint32_t count) {
  const std::array<std::uint8_t, 1> eof{kDbfEndOfFile};
  // The 0x1A mark goes directly after record `count`, where the next append will start.
  file_->WriteAt(header_.header_length + std::uint64_t{count} * header_.record_length, eof);
}

std::uint32_t DbfTable::AppendRecord(std::span<const std::uint8_t> bytes) {
  RequireWritable();
  // The header lock is held from reading the count until the new count is written, so two
  // appenders cannot take the same record number.
  const bool header_locked = TakeHeaderLock();
  const ScopeExit release([this, header_locked] {
    try {
      ReleaseHeaderLock(header_locked);
    } catch (...) {
      // The record is written and locked: a failed unlock must not report the append as
      // failed. Closing the descriptor drops the lock.
    }
  });
  // Never trust the cached count: another process may have appended since we read it.
  const std::uint32_t count = RefreshRecordCount();
  // Record numbers are uint32, and count + 1 must still fit.
  if (count == UINT32_MAX) throw TableError("Table is full", path(), kTableWriteError);
  const std::uint32_t record = count + 1;
  // The new record's byte lies inside the whole-file lock: a process that holds that lock (or,
  // oddly, a lock on this record number) is waited for here, before anything is written.
  const bool record_lock_needed = header_locked && !file_locked_;
  // A record already in locked_records_ is not locked again. Only a lock taken here is undone on
  // failure.
  const bool record_lock_taken = record_lock_needed && locked_records_.count(record) == 0;
  if (record_lock_taken) {
    WaitForLock(RecordLockOffset(record), 1, "lock of record " + std::to_string(record));
  }
  bool appended = false;
  // If the append fails before `appended` is set, the lock taken above is released. On success the
  // lock is kept and recorded, so the caller holds the new record locked.
  const ScopeExit drop_record_lock([this, record, record_lock_taken, &appended] {
    if (record_lock_taken && !appended) file_->Unlock(RecordLockOffset(record), 1);
  });
  AnnouncedWrite write(observers_, record, {}, bytes);
  // The record and a fresh 0x1A are written in one call, before the count. Because of this order,
  // a count that LoadHeader reads always has its record bytes in the file.
  std::vector<std::uint8_t> image(bytes.begin(), bytes.begin() + header_.record_length);
  image.push_back(kDbfEndOfFile);
  file_->WriteAt(header_.header_length + std::uint64_t{count} * header_.record_length, image);
  ReachWritePoint(WritePoint::kRecordWritten, record);
  // The count and date are written only after the record bytes, and the cached count is updated
  // only after both writes succeed.
  WriteHeaderCountAndDate(record);
  header_.record_count = record;
  modified_ = true;
  appended = true;
  if (record_lock_needed) locked_records_.insert(record);
  ReachWritePoint(WritePoint::kCountWritten, record);
  write.Completed(bytes);
  return record;
}

std::vector<std::uint8_t> DbfTable::BlankRecord() const {
  std::vector<std::uint8_t> record(header_.record_length, ' ');
  for (const DbfField& field : header_.fields) {
    const bool binary = std::string_view("IBYT0+").find(field.type) != std::string_view::npos ||
                        (field.is_memo() && field.length == kDbfMemoPointerBinaryLength);
    if (binary) std::fill_n(record.begin() + field.offset, field.length, 0);
  }
  return record;
}

bool DbfTable::IsNull(std::span<const std::uint8_t> record, std::size_t field) const {
  const int bit = null_bits_[field];
  // bit / 8 selects the byte inside the null-flags field and bit % 8 the bit, low bit first.
  // Example: bit 10 is byte 1 with mask 0x04. Fields without a bit, and bits beyond the field
  // length, read as not null.
  if (bit < 0 || !null_flags_field_) return false;
  const DbfField& flags = header_.fields[*null_flags_field_];
  if (static_cast<std::size_t>(bit / 8) >= flags.length) return false;
  return (record[flags.offset + bit / 8] >> (bit % 8)) & 1;
}

void DbfTable::SetNull(std::span<std::uint8_t> record, std::size_t field, bool null) const {
  const int bit = null_bits_[field];
  // Calls for fields without a null bit do nothing, so SetNull(false) after encoding a
  // non-nullable field does nothing.
  if (bit < 0 || !null_flags_field_) return;
  const DbfField& flags = header_.fields[*null_flags_field_];
  if (static_cast<std::size_t>(bit / 8) >= flags.length) return;
  std::uint8_t& byte = record[flags.offset + bit / 8];
  const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
  byte = null ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
}

FptFile& DbfTable::Memo(const DbfField& field) {
  // The field is used only to name it in the error message.
  if (memo_ == nullptr) {
    throw TableError("Memo file missing", path() + " field " + field.name, kTableOpenError);
  }
  return *memo_;
}

Value DbfTable::GetValue(std::span<const std::uint8_t> record, std::size_t index) {
  const DbfField& field = header_.fields.at(index);
  // The null bit is checked first, so a null field reads as a nil Value and its bytes are never
  // decoded.
  if (IsNull(record, index)) return Value();
  const auto bytes = record.subspan(field.offset, field.length);
  if (!field.is_memo()) return DecodeFieldValue(field, bytes);
  const std::uint32_t block = DecodeMemoBlock(field, bytes, path(), field.offset);
  // Block 0 is an empty memo and needs no memo file. Otherwise a DBT file is read when one is
  // open, and the FPT file when not.
  if (block == 0) return Value(std::string());
  if (dbt_memo_ != nullptr) return Value(dbt_memo_->Read(block));
  return Value(Memo(field).Read(block));
}

void DbfTable::PutValue(std::span<std::uint8_t> record, std::size_t index, const Value& value) {
  RequireWritable();
  const DbfField& field = header_.fields.at(index);
  auto bytes = record.subspan(field.offset, field.length);
  // A nil value for a field without the nullable flag is passed to the encoder like any other
  // value.
  if (value.is_nil() && field.is_nullable()) {
    SetNull(record, index, true);
    return;
  }
  if (!field.is_memo()) {
    // The value is encoded before the null bit is cleared, so if encoding throws the null bit
    // keeps its old state.
    EncodeFieldValue(field, value, bytes);
    SetNull(record, index, false);
    return;
  }
  if (!value.is_character()) throw TableError("Data type error", field.name, kTableDataTypeError);
  // Memos in a DBT file can be read through GetValue but are never written.
  if (dbt_memo_ != nullptr || header_.version == kDbfVersionDbtMemo) {
    throw TableError("Memo fields of a DBT memo file are read only",
                     path() + " field " + field.name, kTableReadOnly);
  }
  const std::uint32_t old_block = DecodeMemoBlock(field, bytes, path(), field.offset);
  // Empty text is stored as block 0, and nothing is written to the memo file.
  const std::uint32_t block = value.text().empty() ? 0 : StoreMemo(old_block, value.text());
  EncodeMemoBlock(field, block, bytes);
  SetNull(record, index, false);
}

std::uint32_t DbfTable::StoreMemo(std::uint32_t old_block, std::string_view value) {
  FptFile& memo = Memo(header_.fields.front());
  // The old block is rewritten in place when its capacity holds the new text. Otherwise the text
  // is appended under the header lock, and this record stops pointing at the old block.
  if (old_block != 0 && memo.Capacity(old_block) >= value.size()) {
    memo.WriteInPlace(old_block, value);  // the caller holds this record's lock
    ReachWritePoint(WritePoint::kMemoWritten, 0);
    return old_block;
  }
  // The append point of the memo file is shared by every writer of the table; the table's
  // header lock guards it.
  const bool header_locked = TakeHeaderLock();
  const ScopeExit release([this, header_locked] { ReleaseHeaderLock(header_locked); });
  const std::uint32_t block = memo.Append(value);
  ReachWritePoint(WritePoint::kMemoWritten, 0);
  return block;
}

bool DbfTable::LockRecord(std::uint32_t record) {
  // Returns true without locking when the open is exclusive or the file is locked, because those
  // already cover every record. TryLock does not wait, so a record held by another process gives
  // false.
  if (exclusive() || file_locked_) return true;
  if (locked_records_.count(record) != 0) return true;
  if (read_only_) return false;
  if (!file_->TryLock(RecordLockOffset(record), 1, LockMode::kExclusive)) return false;
  locked_records_.insert(record);
  return true;
}

void DbfTable::UnlockRecord(std::uint32_t record) {
  // Only records this table locked are unlocked; other numbers are ignored.
  if (locked_records_.erase(record) != 0) file_->Unlock(RecordLockOffset(record), 1);
}

bool DbfTable::IsRecordLocked(std::uint32_t record) const {
  return exclusive() || file_locked_ || locked_records_.count(record) != 0;
}

bool DbfTable::LockFile() {
  if (exclusive() || file_locked_) return true;
  if (read_only_) return false;
  // Record locks are dropped before the whole-file range is tried, and they stay dropped if that
  // attempt fails.
  UnlockAll();
  if (!file_->TryLock(kFileLockOffset, kFileLockLength, LockMode::kExclusive)) return false;
  file_locked_ = true;
  return true;
}

void DbfTable::UnlockAll() {
  for (std::uint32_t record : locked_records_) file_->Unlock(RecordLockOffset(record), 1);
  locked_records_.clear();
  if (file_locked_) {
    file_->Unlock(kFileLockOffset, kFileLockLength);
    file_locked_ = false;
  }
}

void DbfTable::Commit() {
  // A read-only open has nothing to flush. The FPT file is synced after the table file.
  if (read_only_) return;
  file_->Sync();
  if (memo_ != nullptr) memo_->Sync();
}

void DbfTable::Zap() {
  RequireExclusiveUse("zap");
  // The count and date are written before the file is cut back to its header, and the 0x1A mark is
  // then put back. Observers get AfterRebuild instead of notices for each record.
  WriteHeaderCountAndDate(0);
  header_.record_count = 0;
  file_->Truncate(header_.header_length);
  WriteEndOfFile(0);
  if (memo_ != nullptr) memo_->Clear();
  modified_ = true;
  for (RecordObserver* observer : observers_) observer->AfterRebuild();
}

void DbfTable::Pack() {
  RequireExclusiveUse("pack");
  const std::uint32_t count = RefreshRecordCount();
  std::vector<std::uint8_t> record(header_.record_length);
  std::uint32_t kept = 0;
  // Live records are moved toward the front in their order, and a record is written only when its
  // slot changes. Example: records 1 live, 2 deleted, 3 live put record 3 in slot 2, set the count
  // to 2 and truncate after slot 2.
  for (std::uint32_t i = 1; i <= count; ++i) {
    ReadRecord(i, record);
    if (record[0] == kDbfDeletedFlag) continue;
    ++kept;
    if (kept != i) {
      file_->WriteAt(header_.header_length + std::uint64_t{kept - 1} * header_.record_length,
                     record);
    }
  }
  WriteHeaderCountAndDate(kept);
  header_.record_count = kept;
  file_->Truncate(header_.header_length + std::uint64_t{kept} * header_.record_length);
  WriteEndOfFile(kept);
  modified_ = true;
  for (RecordObserver* observer : observers_) observer->AfterRebuild();
}

void DbfTable::SetStructuralIndexFlag(bool present) {
  RequireWritable();
  // The flag byte is written straight to header offset 28, and no other header byte changes.
  header_.flags = present ? (header_.flags | kDbfFlagStructuralIndex)
                          : (header_.flags & ~kDbfFlagStructuralIndex);
  const std::array<std::uint8_t, 1> flags{header_.flags};
  file_->WriteAt(kDbfFlagsOffset, flags);
}

void DbfTable::AddObserver(RecordObserver* observer) { observers_.push_back(observer); }

void DbfTable::ReachWritePoint(WritePoint point, std::uint32_t record) {
  for (RecordObserver* observer : observers_) observer->Reached(point, record);
}

void DbfTable::RemoveObserver(RecordObserver* observer) {
  // Removes every entry for the observer, so one added twice is removed completely.
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void DbfTable::Create(const TableContext& context, const std::string& path,
                      const std::vector<FieldDefinition>& definitions) {
  if (definitions.empty()) throw TableError("A table needs fields", path, kTableBadStructure);
  DbfHeader header;
  std::size_t record_length = 1;
  for (const FieldDefinition& definition : definitions) {
    DbfField field;
    ValidateField(definition, field);
    // Names were upper-cased by ValidateField, so the comparison here ignores the case the caller
    // used.
    for (const DbfField& other : header.fields) {
      if (other.name == field.name) {
        throw TableError("Duplicate field " + field.name, path, kTableBadStructure);
      }
    }
    // Offsets start at 1, after the flag byte, as in DecodeDbfHeader.
    field.offset = static_cast<std::uint32_t>(record_length);
    record_length += field.length;
    header.fields.push_back(std::move(field));
  }
  if (record_length > UINT16_MAX || header.fields.size() > 2000) {
    throw TableError("Record too long", path, kTableBadStructure);
  }
  const bool has_memo = std::any_of(header.fields.begin(), header.fields.end(),
                                    [](const DbfField& f) { return f.is_memo(); });
  // A table with memos gets version 0xF5 and an FPT file; any other table gets 0x03.
  header.version = has_memo ? kDbfVersionFptMemo : kDbfVersionPlain;
  header.code_page = kDbfCodePageWindows1252;
  const platform::CivilTime now = context.clock.Now();
  header.update_year = now.year;
  header.update_month = now.month;
  header.update_day = now.day;
  std::vector<std::uint8_t> bytes = EncodeNewDbfHeader(header);
  // An empty table is the header followed by the 0x1A mark.
  bytes.push_back(kDbfEndOfFile);
  try {
    auto file = context.fs.Open(path, platform::OpenMode::kCreateOrTruncate);
    file->WriteAt(0, bytes);
    // The FPT name is built with WithExtension, so its case follows the table's extension, which
    // lets OpenMemoFile find it.
    if (has_memo) FptFile::Create(context.fs, WithExtension(path, ".FPT"));
  } catch (const PlatformError& e) {
    throw TableError("Create error: " + std::string(e.what()), path, kTableOpenError);
  }
}

}  // namespace morvento::xbase
