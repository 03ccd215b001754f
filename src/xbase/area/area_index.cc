#include "xbase/area/area_index.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/windows_path.h"
#include "xbase/area/record_key_source.h"
#include "xbase/cdx/cdx_error.h"
#include "xbase/core/text.h"
#include "xbase/expr/expr_standard_functions.h"

namespace morvento::xbase {

namespace {

// The reader byte of an open. Readers hold their byte in shared mode, so two opens that pick
// the same one never exclude each other; spreading them only mirrors what the desktop
// program's driver does.
std::uint16_t NextLockSlot(const void* owner) {
  static std::atomic<std::uint32_t> opens{0};
  const auto mixed = reinterpret_cast<std::uintptr_t>(owner) * 2654435761u + opens.fetch_add(1);
  return static_cast<std::uint16_t>(mixed ^ (mixed >> 16));
}

std::pair<std::string, std::string> SplitFolder(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

}  // namespace

std::string ProductionIndexPath(const std::string& table_path) {
  const auto [folder, name] = SplitFolder(table_path);
  const auto dot = name.rfind('.');
  const bool lower = dot != std::string::npos && dot + 1 < name.size() &&
                     std::islower(static_cast<unsigned char>(name[dot + 1]));
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string file = base + (lower ? ".cdx" : ".CDX");
  return folder.empty() ? file : folder + "/" + file;
}

std::optional<std::string> FindProductionIndex(DbfTable& table) {
  if ((table.header().flags & kDbfFlagStructuralIndex) == 0) return std::nullopt;
  const auto [folder, name] = SplitFolder(ProductionIndexPath(table.path()));
  const auto found =
      platform::FindEntryIgnoringCase(table.context().fs, folder.empty() ? "." : folder, name);
  if (!found) return std::nullopt;
  return folder.empty() ? *found : folder + "/" + *found;
}

AreaIndex::AreaIndex(Binding binding, std::unique_ptr<CdxIndex> index)
    : table_(binding.table),
      letter_case_(binding.letter_case),
      functions_(binding.functions ? WithLetterCase(*binding.functions, letter_case_)
                                   : MakeStandardFunctionTable(letter_case_)),
      other_functions_(WithLetterCase(*functions_, letter_case_ == LetterCase::kAscii
                                                       ? LetterCase::kAnsi
                                                       : LetterCase::kAscii)),
      log_(std::move(binding.log)),
      resolver_(binding.table, Upper(binding.alias), settings_, binding.table.context().clock),
      index_(std::move(index)) {
  // Keys are computed from the table's fields; a NULL field gives the NULL key. Only a table
  // with nullable fields has NULLs: elsewhere an argument error stays an error.
  const auto& fields = table_.header().fields;
  settings_.nulls_propagate = std::any_of(fields.begin(), fields.end(), [](const DbfField& field) {
    return field.is_nullable() && !field.is_system();
  });
  auto access = Lock(CdxLockKind::kRead);
  table_.AddObserver(this);
}

AreaIndex::~AreaIndex() { table_.RemoveObserver(this); }

std::unique_ptr<AreaIndex> AreaIndex::Open(Binding binding, const std::string& path) {
  DbfTable& table = binding.table;
  const auto mode =
      table.read_only() ? platform::OpenMode::kReadOnly : platform::OpenMode::kReadWrite;
  auto file = table.context().fs.Open(path, mode);
  const CdxIndex::Options options{!table.exclusive(), NextLockSlot(&table),
                                  table.context().lock_wait};
  return std::unique_ptr<AreaIndex>(
      new AreaIndex(std::move(binding), CdxIndex::Open(std::move(file), options)));
}

std::unique_ptr<AreaIndex> AreaIndex::Create(Binding binding, const std::string& path) {
  DbfTable& table = binding.table;
  auto file = table.context().fs.Open(path, platform::OpenMode::kCreateNew);
  const CdxIndex::Options options{!table.exclusive(), NextLockSlot(&table),
                                  table.context().lock_wait};
  return std::unique_ptr<AreaIndex>(
      new AreaIndex(std::move(binding), CdxIndex::Create(std::move(file), options)));
}

CdxIndex::Access AreaIndex::Lock(CdxLockKind kind) {
  CdxIndex::Access access = index_->Lock(kind);
  if (synced_generation_ != index_->generation()) SyncTags();
  return access;
}

void AreaIndex::SyncTags() {
  std::map<std::string, std::unique_ptr<TagKeys>> keys;
  std::map<std::string, RuntimeError> broken;
  std::map<std::string, RuntimeError> two_rules;
  for (const auto& tag : index_->tags()) {
    const std::string name = Upper(tag->name());
    auto known = keys_.find(name);
    if (known != keys_.end() && known->second->key_text() == tag->header().key_expression() &&
        known->second->for_text() == tag->header().for_expression()) {
      keys[name] = std::move(known->second);
    } else {
      try {
        keys[name] = CompileTagKeys(*tag);
      } catch (const RuntimeError& error) {
        // A tag whose expressions we cannot evaluate (a function of the other program) can be
        // listed, but neither walked nor kept up to date: using it raises this error.
        broken.emplace(name, error);
        continue;
      }
    }
    if (tag->key_type() != keys[name]->type()) tag->set_key_type(keys[name]->type());
    if (keys[name]->letter_case().evidence == CaseEvidence::kBoth) {
      two_rules.emplace(name,
                        RuntimeError("Index tag keys follow two letter-case rules", kCdxSubsystem,
                                     tag->name() + " of " + path() + ": rebuild the index"));
    }
  }
  keys_ = std::move(keys);
  broken_ = std::move(broken);
  two_rules_ = std::move(two_rules);
  synced_generation_ = index_->generation();
}

std::unique_ptr<TagKeys> AreaIndex::CompileTagKeys(CdxTag& tag) {
  auto keys = std::make_unique<TagKeys>(tag, functions_, resolver_);
  if (!CallsCaseFunction(keys->key_expression())) return keys;
  TagKeys other(tag, other_functions_, resolver_);
  const bool ascii_first = letter_case_ == LetterCase::kAscii;
  const TagKeys& ascii = ascii_first ? *keys : other;
  const TagKeys& ansi = ascii_first ? other : *keys;
  const std::uint32_t count = table_.RefreshRecordCount();
  const CaseEvidence evidence = ReadCaseEvidence(
      tag.tree(), [&](std::uint32_t record) -> std::optional<std::pair<std::string, std::string>> {
        // A key may name a record the table no longer has (left behind): it tells nothing.
        if (record == 0 || record > count) return std::nullopt;
        return std::make_pair(PlaceKeyOf(ascii, record), PlaceKeyOf(ansi, record));
      });
  const LetterCase rule = RuleFor(evidence, letter_case_);
  const std::string where = "Indice " + path() + ", etiqueta " + tag.name() + ": ";
  if (rule != letter_case_) {
    keys = std::make_unique<TagKeys>(std::move(other));
    Log(where + "claves en mayusculas " + std::string(LetterCaseName(rule)) +
        ", distinto de Mayusculas=" + std::string(LetterCaseName(letter_case_)) +
        "; se usa la regla de sus claves.");
  } else if (evidence == CaseEvidence::kBoth) {
    Log(where + "claves en mayusculas ASCII y ANSI; no se escribe en ella.");
  }
  keys->set_letter_case({true, evidence, rule});
  return keys;
}

void AreaIndex::KeysRebuilt(const std::string& name) {
  // Rebuilt, every key follows the rule the tag is used with: it no longer contradicts itself.
  const auto it = keys_.find(Upper(name));
  if (it == keys_.end()) return;
  TagLetterCase found = it->second->letter_case();
  if (found.evidence == CaseEvidence::kBoth) found.evidence = CaseEvidence::kNone;
  it->second->set_letter_case(found);
}

void AreaIndex::Log(const std::string& message) const {
  if (log_) log_(message);
}

std::vector<std::string> AreaIndex::TagNames() const {
  std::vector<std::string> names;
  for (const auto& tag : index_->tags()) names.push_back(tag->name());
  return names;
}

std::vector<std::string> AreaIndex::ListTags() {
  auto access = Lock(CdxLockKind::kRead);
  return TagNames();
}

const TagKeys& AreaIndex::Keys(const CdxTag& tag) const {
  const std::string name = Upper(tag.name());
  const auto it = keys_.find(name);
  if (it == keys_.end()) {
    if (const auto failed = broken_.find(name); failed != broken_.end()) throw failed->second;
    throw RuntimeError("Index tag not in step with its file", kCdxSubsystem, tag.name());
  }
  return *it->second;
}

std::string AreaIndex::PlaceKeyOf(const TagKeys& keys, std::uint32_t record) {
  scratch_.resize(table_.record_length());
  table_.ReadRecord(record, scratch_);
  return keys.KeyIgnoringCondition(resolver_, record, scratch_);
}

std::optional<std::string> AreaIndex::KeyOf(const TagKeys& keys, std::uint32_t record) {
  scratch_.resize(table_.record_length());
  table_.ReadRecord(record, scratch_);
  return keys.KeyOf(resolver_, record, scratch_);
}

std::vector<CdxEntry> AreaIndex::EntriesOf(const TagKeys& keys) {
  std::vector<CdxEntry> entries;
  const std::uint32_t count = table_.RefreshRecordCount();
  entries.reserve(count);
  for (std::uint32_t record = 1; record <= count; ++record) {
    if (auto key = KeyOf(keys, record)) entries.push_back(CdxEntry{std::move(*key), record, 0});
  }
  return entries;
}

void AreaIndex::IndexOn(const IndexOnRequest& request) {
  auto access = Lock(CdxLockKind::kWrite);
  const CdxTagDefinition definition =
      TagKeys::Define(request.tag, request.key_expression, request.for_expression,
                      request.descending, request.unique, functions_, resolver_);
  // Compiled as the file will hold it, so that the entries are computed by the same keys.
  CdxTag& tag = index_->AddTag(definition, {});
  SyncTags();
  index_->RebuildTag(tag, EntriesOf(Keys(*index_->FindTag(definition.name))));
  KeysRebuilt(definition.name);
  SyncTags();
  ++changes_;
  access.Publish();
}

bool AreaIndex::DeleteTag(std::string_view name) {
  auto access = Lock(CdxLockKind::kWrite);
  const bool deleted = index_->DeleteTag(name);
  SyncTags();
  ++changes_;
  access.Publish();
  return deleted;
}

void AreaIndex::RebuildAll() {
  for (const std::string& name : TagNames()) {
    CdxTag* tag = index_->FindTag(name);
    index_->RebuildTag(*tag, EntriesOf(Keys(*tag)));
    KeysRebuilt(name);
    SyncTags();
  }
  ++changes_;
}

void AreaIndex::Reindex() {
  auto access = Lock(CdxLockKind::kWrite);
  RebuildAll();
  access.Publish();
}

std::vector<CdxFinding> AreaIndex::Verify(std::string_view name) {
  auto access = Lock(CdxLockKind::kRead);
  CdxTag* tag = index_->FindTag(name);
  if (tag == nullptr) throw RuntimeError("No such index tag", kCdxSubsystem, std::string(name));
  std::string reason;
  try {
    RecordKeySource source(*this, Keys(*tag));
    return VerifyTag(*tag, &source);
  } catch (const CdxCorruption&) {
    throw;
  } catch (const RuntimeError& error) {
    reason = error.what();  // an expression that cannot be evaluated, or a record unreadable
  }
  // The structure can still be checked; the records' keys cannot be recomputed.
  std::vector<CdxFinding> findings = VerifyTag(*tag, nullptr);
  findings.push_back({tag->header_offset(), tag->name() + ": keys not recomputed: " + reason});
  return findings;
}

AreaIndex::PendingWrite AreaIndex::Compute(std::uint32_t record,
                                           std::span<const std::uint8_t> old_record,
                                           std::span<const std::uint8_t> new_record) {
  if (!broken_.empty()) throw broken_.begin()->second;  // its keys could not be kept right
  // Whichever rule we chose, keys of the other one would be left where we cannot find them.
  if (!two_rules_.empty()) throw two_rules_.begin()->second;
  PendingWrite write{record, synced_generation_, {}, {}};
  write.old_record.assign(old_record.begin(), old_record.end());
  for (const auto& [name, keys] : keys_) {
    std::optional<std::string> old_key;
    if (!old_record.empty()) old_key = keys->KeyOf(resolver_, record, old_record);
    std::optional<std::string> new_key = keys->KeyOf(resolver_, record, new_record);
    if (old_key != new_key) write.keys[name] = {std::move(old_key), std::move(new_key)};
  }
  return write;
}

void AreaIndex::BeforeWrite(std::uint32_t record, std::span<const std::uint8_t> old_record,
                            std::span<const std::uint8_t> new_record) {
  pending_.reset();
  // The write lock is taken here and kept until AfterWrite has put the keys in: a candidate
  // tag is checked for the new keys under the same lock that inserts them, so that no other
  // writer can slip the same key in between.
  auto access = std::make_unique<CdxIndex::Access>(Lock(CdxLockKind::kWrite));
  // Computed before the write so that a key that cannot be made (a value of the wrong type)
  // or a key a candidate tag already holds cancels the write instead of leaving a record the
  // index does not know.
  pending_ = Compute(record, old_record, new_record);
  pending_->access = std::move(access);
  try {
    RefuseCandidateDuplicates(record);
  } catch (...) {
    pending_.reset();
    throw;
  }
}

void AreaIndex::RefuseCandidateDuplicates(std::uint32_t record) {
  for (const auto& [name, change] : pending_->keys) {
    const std::optional<std::string>& new_key = change.second;
    CdxTag* tag = index_->FindTag(name);
    if (!new_key || tag == nullptr || !tag->header().candidate()) continue;
    const CdxPosition at = tag->tree().LowerBound(*new_key, 0);
    // The record's own old key differs from the new one (else it would not be a change), so
    // any entry with the new key belongs to another record.
    if (at.valid() && tag->tree().At(at).key == *new_key) {
      throw RuntimeError("Duplicate key in a candidate index tag", kCdxSubsystem,
                         tag->name() + " of " + path() + ", record " + std::to_string(record) +
                             " repeats the key of record " +
                             std::to_string(tag->tree().At(at).record));
    }
  }
}

void AreaIndex::WriteAbandoned(std::uint32_t record) {
  if (pending_ && pending_->record == record) pending_.reset();
}

void AreaIndex::AfterWrite(std::uint32_t record, std::span<const std::uint8_t> new_record) {
  if (!pending_ || pending_->record != record) pending_.reset();
  std::unique_ptr<CdxIndex::Access> held = pending_ ? std::move(pending_->access) : nullptr;
  auto access = held ? std::move(*held) : Lock(CdxLockKind::kWrite);
  // Another process may have added or changed tags since: then the keys are computed again.
  PendingWrite write = pending_ && pending_->generation == synced_generation_
                           ? std::move(*pending_)
                           : Compute(record,
                                     pending_ ? std::span<const std::uint8_t>(pending_->old_record)
                                              : std::span<const std::uint8_t>(),
                                     new_record);
  pending_.reset();
  table_.ReachWritePoint(WritePoint::kIndexDue, record);
  std::size_t left = write.keys.size();
  for (const auto& [name, change] : write.keys) {
    --left;
    CdxTag* tag = index_->FindTag(name);
    if (tag == nullptr) continue;
    ApplyChange(*tag, Keys(*tag), record, change.first, change.second);
    if (left > 0) table_.ReachWritePoint(WritePoint::kBetweenTags, record);
  }
  table_.ReachWritePoint(WritePoint::kIndexWritten, record);
  if (!write.keys.empty()) {
    index_->MarkChanged();
    ++changes_;
  }
  access.Publish();
}

void AreaIndex::ApplyChange(CdxTag& tag, const TagKeys& keys, std::uint32_t record,
                            const std::optional<std::string>& old_key,
                            const std::optional<std::string>& new_key) {
  if (old_key && tag.Remove(*old_key, record) && tag.header().unique()) {
    PromoteNextHolder(tag, keys, *old_key, record);
  }
  if (new_key) InsertKey(tag, *new_key, record);
}

void AreaIndex::InsertKey(CdxTag& tag, const std::string& key, std::uint32_t record) {
  if (tag.header().unique()) {
    // The lowest record number of a key value holds it, as a rebuild would leave it.
    const CdxPosition at = tag.tree().LowerBound(key, 0);
    if (at.valid() && tag.tree().At(at).key == key) {
      const std::uint32_t holder = tag.tree().At(at).record;
      if (holder < record) return;
      tag.Remove(key, holder);
    }
  }
  tag.Insert(key, record);
}

void AreaIndex::PromoteNextHolder(CdxTag& tag, const TagKeys& keys, const std::string& key,
                                  std::uint32_t removed) {
  const std::uint32_t count = table_.RefreshRecordCount();
  for (std::uint32_t record = 1; record <= count; ++record) {
    if (record == removed) continue;
    if (KeyOf(keys, record) == key) {
      tag.Insert(key, record);
      return;
    }
  }
}

void AreaIndex::AfterRebuild() {
  pending_.reset();
  auto access = Lock(CdxLockKind::kWrite);
  RebuildAll();
  access.Publish();
}

}  // namespace morvento::xbase
