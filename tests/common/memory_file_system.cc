/*
 * Keeps a whole file system in one map from normalised absolute path to Entry: an entry with
 * content is a file, one without is a folder, and the constructor makes the root "/". Sorted keys
 * let the entries below a folder be found as one range after its path plus '/'. Each file's
 * Content holds its bytes and byte-range locks and is shared by the map and every MemoryFile
 * opened on it, so writes through one open are seen by the others and an open file keeps its bytes
 * after Remove or Rename. Paths go through Normalise before lookup, which also checks the folders
 * on the way.
 */
#include "common/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/platform_error.h"

namespace morvento::testing {

namespace {

using platform::LockMode;
using platform::OpenMode;
using platform::PlatformError;

PlatformError Failure(const std::string& operation, const std::string& path, int error_number) {
  return PlatformError(operation, path, error_number, std::strerror(error_number));
}

// A lock of length 0 reaches to the end of every possible file, as a posix lock does.
std::uint64_t RangeEnd(std::uint64_t offset, std::uint64_t length) {
  // Example: offset 10 and length 5 give end 15; a length that would pass the maximum is clamped
  // to it.
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  return length == 0 || length > max - offset ? max : offset + length;
}

std::string Parent(const std::string& normalised) {
  const std::size_t slash = normalised.rfind('/');
  // "/a/b" gives "/a", while "/a" and "/" both give "/", so ".." at the root stays at the root.
  return slash == 0 ? "/" : normalised.substr(0, slash);
}

std::string Join(const std::string& folder, std::string_view name) {
  return (folder == "/" ? folder : folder + "/") + std::string(name);
}

// The entries of `folder` lie in the map between `folder/` and `folder0` ('0' follows '/').
std::string ChildPrefix(const std::string& folder) { return folder == "/" ? "/" : folder + "/"; }

}  // namespace

struct MemoryFileSystem::Content {
  struct Lock {
    // Compared only for identity; each MemoryFile passes its own address.
    const void* owner;  // the open file that holds it
    std::uint64_t begin;
    std::uint64_t end;  // one past the last byte
    LockMode mode;
  };

  std::vector<std::uint8_t> bytes;
  std::vector<Lock> locks;

  bool TryLock(const void* owner, std::uint64_t begin, std::uint64_t end, LockMode mode) {
    for (const Lock& held : locks) {
      // Ranges are half-open: [0,10) and [10,20) do not overlap.
      const bool overlaps = held.begin < end && begin < held.end;
      const bool exclusive = mode == LockMode::kExclusive || held.mode == LockMode::kExclusive;
      // An owner never conflicts with itself and two shared locks never conflict: A holding
      // [0,100) shared refuses B an exclusive lock on [50,60) but grants B a shared one.
      if (held.owner != owner && overlaps && exclusive) return false;
    }
    // The owner's old locks over the range go first, so locking a range again replaces its mode,
    // for instance from shared to exclusive.
    Release(owner, begin, end);
    locks.push_back({owner, begin, end, mode});
    return true;
  }

  // Drops `owner`'s locks over [begin, end), keeping the parts of its ranges outside it.
  void Release(const void* owner, std::uint64_t begin, std::uint64_t end) {
    std::vector<Lock> kept;
    for (const Lock& held : locks) {
      if (held.owner != owner || held.end <= begin || end <= held.begin) {
        kept.push_back(held);
        continue;
      }
      // Example: held [0,100) and released [40,60) leave [0,40) and [60,100) in the held mode;
      // pieces are never merged again.
      if (held.begin < begin) kept.push_back({owner, held.begin, begin, held.mode});
      if (end < held.end) kept.push_back({owner, end, held.end, held.mode});
    }
    locks = std::move(kept);
  }

  void ReleaseAll(const void* owner) {
    std::erase_if(locks, [owner](const Lock& held) { return held.owner == owner; });
  }
};

namespace {

using Content = MemoryFileSystem::Content;

class MemoryFile final : public platform::File {
 public:
  MemoryFile(std::shared_ptr<Content> content, std::string path, bool writable)
      : content_(std::move(content)), path_(std::move(path)), writable_(writable) {}
  // Closing an open drops only its own locks; other opens of the same content keep theirs.
  ~MemoryFile() override { content_->ReleaseAll(this); }

  // The path as the caller gave it, not the normalised key.
  const std::string& path() const override { return path_; }

  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> data) override {
    const std::vector<std::uint8_t>& bytes = content_->bytes;
    // Reading at or past the end gives 0, and a read crossing the end is cut short: 10 bytes asked
    // at offset 95 of a 100-byte file give 5.
    if (offset >= bytes.size()) return 0;
    const std::size_t count = std::min<std::uint64_t>(data.size(), bytes.size() - offset);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), count, data.begin());
    return count;
  }

  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
    RequireWritable("write");
    std::vector<std::uint8_t>& bytes = content_->bytes;
    // Writing past the end fills the gap with zero bytes, which resize value-initialises.
    if (offset + data.size() > bytes.size()) bytes.resize(offset + data.size());
    std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  }

  std::uint64_t Size() override { return content_->bytes.size(); }

  void Truncate(std::uint64_t size) override {
    RequireWritable("truncate");
    content_->bytes.resize(size);
  }

  void Sync() override {}

  bool TryLock(std::uint64_t offset, std::uint64_t length, LockMode mode) override {
    // A posix write lock needs an open that may write.
    if (mode == LockMode::kExclusive) RequireWritable("lock");
    return content_->TryLock(this, offset, RangeEnd(offset, length), mode);
  }

  void Lock(std::uint64_t offset, std::uint64_t length, LockMode mode) override {
    // There is no waiting: every other owner is an open in this same process, so a conflict fails
    // at once.
    if (!TryLock(offset, length, mode)) {
      throw PlatformError(
          "lock [" + std::to_string(offset) + ", " + std::to_string(length) + " bytes]", path_,
          EDEADLK, "another open of this process holds the range");
    }
  }

  void Unlock(std::uint64_t offset, std::uint64_t length) override {
    content_->Release(this, offset, RangeEnd(offset, length));
  }

 private:
  void RequireWritable(const std::string& operation) const {
    // A read-only open refuses writes, truncation and exclusive locks with EBADF.
    if (!writable_) throw Failure(operation, path_, EBADF);
  }

  std::shared_ptr<Content> content_;
  std::string path_;
  bool writable_;
};

}  // namespace

MemoryFileSystem::MemoryFileSystem() { entries_["/"] = Entry{}; }

MemoryFileSystem::MemoryFileSystem(const MemoryFileSystem& other)
    : next_private_folder_(other.next_private_folder_) {
  for (const auto& [path, entry] : other.entries_) {
    Entry copy;
    if (entry.content) {
      copy.content = std::make_shared<Content>();
      copy.content->bytes = entry.content->bytes;
    }
    entries_.emplace(path, std::move(copy));
  }
}

MemoryFileSystem& MemoryFileSystem::operator=(const MemoryFileSystem& other) {
  if (this != &other) {
    // Built in a temporary first, so a copy that throws leaves this object unchanged.
    MemoryFileSystem copy(other);
    entries_ = std::move(copy.entries_);
    next_private_folder_ = copy.next_private_folder_;
  }
  return *this;
}

std::string MemoryFileSystem::Normalise(const std::string& operation,
                                        const std::string& path) const {
  // The system reads a path up to its first NUL byte.
  const std::string_view text(path.c_str());
  std::vector<std::string_view> parts;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t slash = text.find('/', start);
    if (slash == std::string_view::npos) slash = text.size();
    const std::string_view part = text.substr(start, slash - start);
    // Empty parts and "." vanish and every path counts from the root, so "a//./b" becomes "/a/b".
    if (!part.empty() && part != ".") parts.push_back(part);
    start = slash + 1;
  }
  std::string current = "/";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // ".." steps up the text built so far, without a lookup.
    if (parts[i] == "..") {
      current = Parent(current);
      continue;
    }
    current = Join(current, parts[i]);
    // The last name is not checked; each caller decides what its absence means.
    if (i + 1 == parts.size()) break;
    // Every name before the last one must be a folder the system can step through.
    const Entry* entry = Find(current);
    // Example: "/a/b/c" fails with ENOENT when /a/b is missing and with ENOTDIR when /a/b is a
    // file.
    if (entry == nullptr) throw Failure(operation, path, ENOENT);
    if (entry->content) throw Failure(operation, path, ENOTDIR);
  }
  return current;
}

const MemoryFileSystem::Entry* MemoryFileSystem::Find(const std::string& normalised) const {
  auto found = entries_.find(normalised);
  return found == entries_.end() ? nullptr : &found->second;
}

std::unique_ptr<platform::File> MemoryFileSystem::Open(const std::string& path, OpenMode mode) {
  const std::string name = Normalise("open", path);
  const Entry* entry = Find(name);
  if (entry != nullptr && !entry->content) throw Failure("open", path, EISDIR);
  // Read-only and read-write need an existing file and create-new a missing one; other modes
  // create a missing file, and create-or-truncate empties an existing one.
  if (mode == OpenMode::kReadOnly || mode == OpenMode::kReadWrite) {
    if (entry == nullptr) throw Failure("open", path, ENOENT);
  } else if (mode == OpenMode::kCreateNew && entry != nullptr) {
    throw Failure("open", path, EEXIST);
  }
  std::shared_ptr<Content> content;
  if (entry == nullptr) {
    content = std::make_shared<Content>();
    entries_[name] = Entry{content};
  } else {
    content = entry->content;
    if (mode == OpenMode::kCreateOrTruncate) content->bytes.clear();
  }
  return std::make_unique<MemoryFile>(content, path, mode != OpenMode::kReadOnly);
}

void MemoryFileSystem::Append(const std::string& path, std::string_view bytes, bool create) {
  const std::string name = Normalise("open for appending", path);
  const Entry* entry = Find(name);
  if (entry == nullptr && !create) throw Failure("open for appending", path, ENOENT);
  if (entry != nullptr && !entry->content) throw Failure("open for appending", path, EISDIR);
  // The pointer is taken to the freshly inserted map node, which stays valid while entries_ is not
  // erased from.
  if (entry == nullptr) entry = &(entries_[name] = Entry{std::make_shared<Content>()});
  entry->content->bytes.insert(entry->content->bytes.end(), bytes.begin(), bytes.end());
}

bool MemoryFileSystem::Exists(const std::string& path) {
  try {
    // Any path error, such as a missing folder on the way, answers false instead of throwing.
    return Find(Normalise("stat", path)) != nullptr;
  } catch (const PlatformError&) {
    return false;
  }
}

bool MemoryFileSystem::IsDirectory(const std::string& path) {
  try {
    const Entry* entry = Find(Normalise("stat", path));
    return entry != nullptr && !entry->content;
  } catch (const PlatformError&) {
    return false;
  }
}

std::vector<platform::DirectoryEntry> MemoryFileSystem::ListDirectory(const std::string& path) {
  const std::string name = Normalise("list", path);
  const Entry* folder = Find(name);
  if (folder == nullptr) throw Failure("list", path, ENOENT);
  if (folder->content) throw Failure("list", path, ENOTDIR);
  const std::string prefix = ChildPrefix(name);
  std::vector<platform::DirectoryEntry> listed;
  // Only direct children are listed, in key order: for "/a", "/a/x" is listed but "/a/x/y" is not.
  for (auto it = entries_.upper_bound(prefix); it != entries_.end(); ++it) {
    if (!it->first.starts_with(prefix)) break;
    const std::string rest = it->first.substr(prefix.size());
    if (rest.find('/') == std::string::npos) listed.push_back({rest, !it->second.content});
  }
  return listed;
}

bool MemoryFileSystem::Remove(const std::string& path) {
  std::string name;
  try {
    name = Normalise("remove", path);
  } catch (const PlatformError& error) {
    // A missing folder on the way means there is nothing to remove; ENOTDIR and other errors still
    // throw.
    if (error.error_number() == ENOENT) return false;
    throw;
  }
  const Entry* entry = Find(name);
  if (entry == nullptr) return false;
  // Folders are refused here; RemoveEmptyFolder removes them.
  if (!entry->content) throw Failure("remove", path, EISDIR);
  entries_.erase(name);
  return true;
}

void MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  const std::string operation = "rename to " + to;
  const std::string source = Normalise(operation, from);
  const std::string target = Normalise(operation, to);
  const Entry* moved = Find(source);
  // The root can never be moved.
  if (moved == nullptr || source == "/") throw Failure(operation, from, ENOENT);
  if (source == target) return;
  const Entry* replaced = Find(target);
  if (moved->content) {
    if (replaced != nullptr && !replaced->content) throw Failure(operation, from, EISDIR);
    // The copied Entry shares the Content, so opens of the moved file follow it; a file already at
    // the target is replaced.
    entries_[target] = *moved;
    entries_.erase(source);
    return;
  }
  // A folder moves with everything below it, never into itself, and replaces only an empty
  // folder.
  const std::string source_prefix = ChildPrefix(source);
  // Example: moving "/a" to "/a/b" fails with EINVAL, while "/ab" is allowed because the prefix is
  // "/a/".
  if (target.starts_with(source_prefix)) throw Failure(operation, from, EINVAL);
  if (replaced != nullptr) {
    if (replaced->content) throw Failure(operation, from, ENOTDIR);
    auto below = entries_.upper_bound(ChildPrefix(target));
    if (below != entries_.end() && below->first.starts_with(ChildPrefix(target))) {
      throw Failure(operation, from, ENOTEMPTY);
    }
  }
  // Entries are taken out under their new names and then put back: moving "/a" to "/b" turns
  // "/a/x" into "/b/x", and an empty folder at the target is overwritten.
  std::map<std::string, Entry> moving = {{target, *moved}};
  entries_.erase(source);
  for (auto it = entries_.upper_bound(source_prefix); it != entries_.end();) {
    if (!it->first.starts_with(source_prefix)) break;
    moving.emplace(target + it->first.substr(source.size()), it->second);
    it = entries_.erase(it);
  }
  for (auto& [name, entry] : moving) entries_[name] = std::move(entry);
}

void MemoryFileSystem::CreateDirectory(const std::string& path) {
  const std::string name = Normalise("mkdir", path);
  // An existing entry, folder or file, is kept without error; a missing parent fails inside
  // Normalise.
  if (Find(name) == nullptr) entries_[name] = Entry{};
}

void MemoryFileSystem::CreateDirectories(const std::string& path) {
  // Each prefix ending before a '/' is made in turn: "/a/b" makes "/a" and then "/a/b", and the
  // empty parts of doubled slashes are skipped.
  std::string current;
  for (std::size_t start = 1; start <= path.size();) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    current = path.substr(0, slash);
    if (slash > start) CreateDirectory(current);
    start = slash + 1;
  }
}

std::string MemoryFileSystem::CreatePrivateFolder(const std::string& parent,
                                                  std::string_view prefix) {
  const std::string folder = Normalise("mkdtemp", parent);
  const Entry* entry = Find(folder);
  if (entry == nullptr) throw Failure("mkdtemp", parent, ENOENT);
  if (entry->content) throw Failure("mkdtemp", parent, ENOTDIR);
  // The file system's counter names the folders in six digits: prefix "run" with counter 7 gives
  // "run000007"; names already taken are skipped.
  for (;;) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%06llu",
                  static_cast<unsigned long long>(next_private_folder_++ % 1000000));
    const std::string name = std::string(prefix) + suffix;
    if (Find(Join(folder, name)) != nullptr) continue;
    entries_[Join(folder, name)] = Entry{};
    // The answer joins the parent as the caller wrote it, not its normalised form.
    return parent + "/" + name;
  }
}

bool MemoryFileSystem::RemoveEmptyFolder(const std::string& path) {
  std::string name;
  try {
    name = Normalise("rmdir", path);
  } catch (const PlatformError&) {
    return false;
  }
  const Entry* entry = Find(name);
  // Missing paths, files and the root answer false rather than throwing.
  if (entry == nullptr || entry->content || name == "/") return false;
  auto below = entries_.upper_bound(ChildPrefix(name));
  // Any key under the folder's prefix means it is not empty.
  if (below != entries_.end() && below->first.starts_with(ChildPrefix(name))) return false;
  entries_.erase(name);
  return true;
}

std::map<std::string, std::string> MemoryFileSystem::Files() const {
  std::map<std::string, std::string> files;
  for (const auto& [path, entry] : entries_) {
    // Folders are left out; each file's bytes become a string under its normalised path.
    if (entry.content) files[path].assign(entry.content->bytes.begin(), entry.content->bytes.end());
  }
  return files;
}

}  // namespace morvento::testing
