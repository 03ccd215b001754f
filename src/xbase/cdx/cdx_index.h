// An open CDX compound index file: its tag directory, its tags, and the index lock and change
// counter that let several processes read and write it at once.
//
// Every read of pages and every change happens inside an Access (Lock()). Taking it re-reads
// the change counter; when another process moved it, every decoded page and tag header is
// dropped and read again. A write Access that changes anything adds one to the counter, just
// before its first write: a writer killed half-way still leaves the counter moved. An index
// opened exclusively (temporary tables) takes no locks. Taking the lock waits at most
// Options::lock_wait for another process; then Lock() raises LockTimeout.
#ifndef MORVENTO_XBASE_CDX_CDX_INDEX_H_
#define MORVENTO_XBASE_CDX_CDX_INDEX_H_

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "xbase/cdx/cdx_lock.h"
#include "xbase/cdx/cdx_tag.h"
#include "xbase/core/lock_wait.h"

namespace morvento::xbase {

// What a new tag is: its key and FOR expressions (source text kept in the header) and order.
struct CdxTagDefinition {
  std::string name;
  std::string key_expression;
  std::string for_expression;
  std::uint16_t key_length = 0;
  CdxKeyType key_type = CdxKeyType::kCharacter;
  bool descending = false;
  bool unique = false;
};

class CdxIndex {
 public:
  struct Options {
    bool shared = true;           // take the index locks
    std::uint16_t lock_slot = 0;  // this opener's reader byte (pick it at random per open)
    // How long a lock of another process is waited for before LockTimeout.
    std::chrono::milliseconds lock_wait = kDefaultLockWait;
  };

  // Opens an existing file; CdxCorruption when its header or directory is damaged.
  static std::unique_ptr<CdxIndex> Open(std::unique_ptr<platform::File> file, Options options);
  // Writes a new, empty index (a file header and an empty tag directory) into an empty file.
  static std::unique_ptr<CdxIndex> Create(std::unique_ptr<platform::File> file, Options options);

  class Access {
   public:
    Access(Access&& other) noexcept
        : index_(std::exchange(other.index_, nullptr)),
          kind_(other.kind_),
          lock_(std::move(other.lock_)) {}
    Access& operator=(Access&&) = delete;
    // Publishes what a path that did not finish changed, without reporting a failure.
    ~Access();

    // Ends a change while the lock is still held: the header's change counter has moved for it
    // (at its first write, or here when it wrote nothing yet), and a later change of the same
    // Access moves it again. Called at the end of every change, so that a counter that cannot
    // be written fails the change instead of leaving the others reading stale pages. Raises
    // PlatformError.
    void Publish();

   private:
    friend class CdxIndex;
    Access(CdxIndex& index, CdxLockKind kind);
    CdxIndex* index_;
    CdxLockKind kind_;
    CdxLock lock_;
  };
  Access Lock(CdxLockKind kind) { return Access(*this, kind); }

  const std::string& name() const { return pager_.name(); }
  // Tags in the order of their headers in the file (the order they were created in).
  const std::vector<std::unique_ptr<CdxTag>>& tags() const { return tags_; }
  // The tag of that name without regard to case; nullptr when there is none.
  CdxTag* FindTag(std::string_view name) const;
  std::uint32_t change_counter() const { return counter_; }
  // Counts how often the decoded state was dropped; cursors re-seek when it moved.
  std::uint64_t generation() const { return generation_; }

  // Creates (or replaces) a tag from its entries, in any order. Needs a write Access.
  CdxTag& AddTag(const CdxTagDefinition& definition, std::vector<CdxEntry> entries);
  // Replaces every entry of a tag (REINDEX, PACK, ZAP): frees its pages and builds the tree
  // anew in place, so the tag keeps its header, its position and the header bytes we do not
  // interpret. Pages of a damaged tree that cannot be walked are left unreclaimed. Needs a
  // write Access.
  void RebuildTag(CdxTag& tag, std::vector<CdxEntry> entries);
  // Destroys a tag and frees its pages; false when there is no such tag. Needs a write Access.
  bool DeleteTag(std::string_view name);

  // Records that this write Access changed the file.
  void MarkChanged() { changed_ = true; }

 private:
  CdxIndex(std::unique_ptr<platform::File> file, Options options);
  void Reload();
  std::uint32_t ReadCounter();
  // Sets the change counter here and in the file.
  void WriteCounter(std::uint32_t counter);
  // Has the counter moved before the next write of a page or header (shared files only).
  void AnnounceBeforeFirstWrite();
  // Frees every page of a tree; CdxCorruption, freeing nothing, when the tree cannot be walked
  // or reaches a page twice.
  void ReleasePages(CdxTree& tree);
  void CollectPages(CdxTree& tree, std::uint32_t offset, int depth,
                    std::unordered_set<std::uint32_t>& seen, std::vector<std::uint32_t>& pages);

  std::unique_ptr<platform::File> file_;
  Options options_;
  CdxPager pager_;
  std::unique_ptr<CdxTree> directory_;
  std::vector<std::unique_ptr<CdxTag>> tags_;
  std::uint32_t counter_ = 0;
  std::uint64_t generation_ = 0;
  std::uint64_t read_turns_ = 0;  // read locks taken so far, for the readers' writer check
  bool changed_ = false;
  bool announced_ = false;  // this change already moved the counter (at its first write)
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CDX_CDX_INDEX_H_
