// One index file (the production CDX or another compound index) attached to an open table.
// It keeps every tag right on every record write: as a RecordObserver of the table it sees
// the bytes before and after each write, computes each tag's old and new key with the tag's
// compiled expressions, and changes the tags under the index write lock. Pack and zap rebuild
// every tag.
//
// Tag objects of the CdxIndex are re-created when another process changed the tag directory,
// so nothing here keeps a CdxTag across two lock holds: tags are found by name each time.
#ifndef MORVENTO_XBASE_AREA_AREA_INDEX_H_
#define MORVENTO_XBASE_AREA_AREA_INDEX_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "xbase/area/index_on_request.h"
#include "xbase/area/record_resolver.h"
#include "xbase/area/tag_keys.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/cdx/cdx_verifier.h"
#include "xbase/core/letter_case.h"
#include "xbase/core/runtime_error.h"
#include "xbase/dbf/dbf_table.h"
#include "xbase/dbf/table_observer.h"

namespace morvento::xbase {

class AreaIndex final : public RecordObserver {
 public:
  // The index file of an open table. `alias` is what key expressions may call the table.
  struct Binding {
    DbfTable& table;
    std::string alias;
    std::shared_ptr<const FunctionTable> functions;  // the standard functions when null
    // The installation's rule for UPPER()/LOWER(): new tags follow it, and so do existing tags
    // whose keys do not show a rule of their own (tag_letter_case.h).
    LetterCase letter_case = LetterCase::kAscii;
    // Where a line for the run's log goes (a tag used with another rule than the setting);
    // nowhere when empty.
    std::function<void(std::string_view)> log;
  };

  // Opens an existing index file; CdxCorruption for a damaged one, RuntimeError for a key
  // expression that does not compile.
  static std::unique_ptr<AreaIndex> Open(Binding binding, const std::string& path);
  // Creates an empty index file (replacing none: the file must not exist).
  static std::unique_ptr<AreaIndex> Create(Binding binding, const std::string& path);
  ~AreaIndex() override;
  AreaIndex(const AreaIndex&) = delete;
  AreaIndex& operator=(const AreaIndex&) = delete;

  const std::string& path() const { return index_->name(); }
  CdxIndex& index() { return *index_; }
  DbfTable& table() { return table_; }

  // Holds the index lock with the tags' key expressions in step with the file.
  CdxIndex::Access Lock(CdxLockKind kind);
  // The tag names in file order (takes the lock).
  std::vector<std::string> ListTags();
  // Needs a Lock held: the tags in file order, a tag by name, its compiled expressions.
  std::vector<std::string> TagNames() const;
  CdxTag* FindTag(std::string_view name) const { return index_->FindTag(name); }
  const TagKeys& Keys(const CdxTag& tag) const;

  // The key of a record read from the table, FOR condition ignored (where it would stand).
  std::string PlaceKeyOf(const TagKeys& keys, std::uint32_t record);
  // The key of a record, or nullopt when the FOR condition rejects it.
  std::optional<std::string> KeyOf(const TagKeys& keys, std::uint32_t record);

  // Counts this object's own changes of the index; a cursor positioned before a change must
  // find its place again.
  std::uint64_t changes() const { return changes_; }

  // Creates (or replaces) a tag from the records of the table.
  void IndexOn(const IndexOnRequest& definition);
  // Destroys a tag; false when there is none of that name.
  bool DeleteTag(std::string_view name);
  // Rebuilds every tag from the records of the table.
  void Reindex();
  // Checks one tag, its keys recomputed from the records. A tag whose expressions cannot be
  // evaluated gets the structural checks and a finding that says why its keys were not.
  std::vector<CdxFinding> Verify(std::string_view tag);

  void BeforeWrite(std::uint32_t record, std::span<const std::uint8_t> old_record,
                   std::span<const std::uint8_t> new_record) override;
  void AfterWrite(std::uint32_t record, std::span<const std::uint8_t> new_record) override;
  void WriteAbandoned(std::uint32_t record) override;
  void AfterRebuild() override;

 private:
  AreaIndex(Binding binding, std::unique_ptr<CdxIndex> index);
  void SyncTags();
  std::vector<CdxEntry> EntriesOf(const TagKeys& keys);
  void ApplyChange(CdxTag& tag, const TagKeys& keys, std::uint32_t record,
                   const std::optional<std::string>& old_key,
                   const std::optional<std::string>& new_key);
  void InsertKey(CdxTag& tag, const std::string& key, std::uint32_t record);
  void PromoteNextHolder(CdxTag& tag, const TagKeys& keys, const std::string& key,
                         std::uint32_t removed);
  void RebuildAll();
  void RefuseCandidateDuplicates(std::uint32_t record);
  // Compiles a tag's expressions with the letter-case rule its keys show.
  std::unique_ptr<TagKeys> CompileTagKeys(CdxTag& tag);
  // A rebuilt tag's keys all follow the rule it is used with.
  void KeysRebuilt(const std::string& name);
  void Log(const std::string& message) const;

  // The keys of a write seen in BeforeWrite, applied in AfterWrite, and the index write lock
  // under which they were checked, held from one to the other.
  struct PendingWrite {
    std::uint32_t record = 0;
    std::uint64_t generation = 0;
    std::unique_ptr<CdxIndex::Access> access;
    std::vector<std::uint8_t> old_record;  // empty for an append
    std::map<std::string, std::pair<std::optional<std::string>, std::optional<std::string>>>
        keys;  // tag name -> (old key, new key)
  };
  PendingWrite Compute(std::uint32_t record, std::span<const std::uint8_t> old_record,
                       std::span<const std::uint8_t> new_record);

  DbfTable& table_;
  LetterCase letter_case_;
  std::shared_ptr<const FunctionTable> functions_;        // UPPER()/LOWER() of the setting
  std::shared_ptr<const FunctionTable> other_functions_;  // UPPER()/LOWER() of the other rule
  std::function<void(std::string_view)> log_;
  ExprSettings settings_;
  RecordResolver resolver_;
  std::unique_ptr<CdxIndex> index_;
  std::map<std::string, std::unique_ptr<TagKeys>> keys_;  // by upper-cased tag name
  std::map<std::string, RuntimeError> broken_;            // tags whose expressions do not compile
  std::map<std::string, RuntimeError> two_rules_;  // tags whose keys follow both letter cases
  std::uint64_t synced_generation_ = 0;
  std::uint64_t changes_ = 0;
  std::optional<PendingWrite> pending_;
  std::vector<std::uint8_t> scratch_;
};

// Where a table's production index is: the file beside it with the same base name and the
// extension CDX, in any case. Nothing when the table's header does not announce one or the
// file is missing.
std::optional<std::string> FindProductionIndex(DbfTable& table);
// The path a new production index of the table gets (base name + ".CDX" in the case of the
// table's extension).
std::string ProductionIndexPath(const std::string& table_path);

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_AREA_AREA_INDEX_H_
