// A file system held in memory, for runs that must leave the disk alone: a fuzz target that
// runs thousands of requests a second on one installation, each from the same state. It keeps
// the rules of the machine's posix file system that the program can observe:
//  - paths are absolute ("/" separated; a relative path is taken from "/"); "." is skipped and
//    ".." steps up, but only through folders that exist, as the system resolves them;
//  - names are case-sensitive; opening a missing file, a file in a missing folder or a folder
//    fails with the errno the system gives (ENOENT, ENOTDIR, EISDIR, EEXIST);
//  - an open file keeps its bytes after a remove or a rename replaced it;
//  - byte-range locks belong to the open file: two opens of one file conflict as two Windows
//    handles do; one open's own locks never conflict with each other (a new lock replaces the
//    mode of the range), and closing an open drops its locks. Nothing else runs in the
//    process to release a conflicting lock, so a waiting Lock fails with EDEADLK instead of
//    waiting for ever.
// Copying the file system copies every file's bytes: a run on the copy leaves the original as
// it was, which makes restoring an installation before each run a matter of one copy.
#ifndef MORVENTO_TESTS_COMMON_MEMORY_FILE_SYSTEM_H_
#define MORVENTO_TESTS_COMMON_MEMORY_FILE_SYSTEM_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace morvento::testing {

class MemoryFileSystem final : public platform::FileSystem {
 public:
  // Holds the root folder "/" and nothing else.
  MemoryFileSystem();
  // The copy holds its own bytes and no open file or lock of the original.
  MemoryFileSystem(const MemoryFileSystem& other);
  MemoryFileSystem& operator=(const MemoryFileSystem& other);

  std::unique_ptr<platform::File> Open(const std::string& path, platform::OpenMode mode) override;
  void Append(const std::string& path, std::string_view bytes, bool create) override;
  bool Exists(const std::string& path) override;
  bool IsDirectory(const std::string& path) override;
  std::vector<platform::DirectoryEntry> ListDirectory(const std::string& path) override;
  bool Remove(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  void CreateDirectory(const std::string& path) override;
  // Names the folders prefix + "000001", "000002" ...: a run on a copy names them as the run
  // on the original did, so that a fuzz input replays the same way.
  std::string CreatePrivateFolder(const std::string& parent, std::string_view prefix) override;
  bool RemoveEmptyFolder(const std::string& path) override;

  // Makes the folder and every missing folder above it.
  void CreateDirectories(const std::string& path);
  // Every file with its bytes, by normalised path.
  std::map<std::string, std::string> Files() const;

  // The bytes of one file and the locks taken on it, shared by every open of the file.
  struct Content;

 private:
  struct Entry {
    std::shared_ptr<Content> content;  // null for a folder
  };

  // The normalised path of `path`; raises the PlatformError of `operation` when a folder on
  // the way is missing or is a file.
  std::string Normalise(const std::string& operation, const std::string& path) const;
  const Entry* Find(const std::string& normalised) const;
  // Raises unless the folder that would hold `normalised` exists.
  void RequireParent(const std::string& operation, const std::string& normalised) const;

  std::map<std::string, Entry> entries_;
  std::uint64_t next_private_folder_ = 1;
};

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_COMMON_MEMORY_FILE_SYSTEM_H_
