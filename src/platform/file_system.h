// The file system as the rest of the program sees it: opening files, listing folders, removing
// and renaming. NativeFileSystem is the real one of the machine (posix, or Windows with its
// share modes); a test can wrap it to inject a failing write or lock.
#ifndef MORVENTO_PLATFORM_FILE_SYSTEM_H_
#define MORVENTO_PLATFORM_FILE_SYSTEM_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/platform_error.h"

namespace morvento::platform {

enum class OpenMode {
  kReadOnly,
  kReadWrite,
  kCreateNew,  // read-write; fails when the file exists
  kCreateOrTruncate,
};

// What other opens of a file may do while this open lasts. Windows enforces it between every
// program that opens the file (the desktop program too); posix systems know no such thing, so
// there the table engine also takes its open-mode lock byte.
enum class Sharing {
  kShared,     // others may read and write
  kExclusive,  // no other open at all
};

// True when the system itself refuses an open that conflicts with another open's Sharing.
bool SystemEnforcesSharing();

// An open refused because another open of the file does not share it.
class SharingViolation : public PlatformError {
 public:
  explicit SharingViolation(const std::string& path)
      : PlatformError("open", path, 0, "the file is in use by another program") {}
};

struct DirectoryEntry {
  std::string name;  // without the folder
  bool is_directory = false;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Raises PlatformError when the file cannot be opened.
  virtual std::unique_ptr<File> Open(const std::string& path, OpenMode mode) = 0;
  // Opens with a share mode; raises SharingViolation when another open does not share the
  // file. Where the system knows no share modes this is Open.
  virtual std::unique_ptr<File> OpenWithSharing(const std::string& path, OpenMode mode,
                                                Sharing sharing) {
    (void)sharing;
    return Open(path, mode);
  }
  // Appends `bytes` at the end of the file in one write to a file opened for appending only, so
  // that the system places each call's bytes whole at the end: processes appending to one file
  // at once (the run log, the error report) never interleave inside a call. Creates a missing
  // file when `create` is set. Raises PlatformError.
  virtual void Append(const std::string& path, std::string_view bytes, bool create) = 0;
  virtual bool Exists(const std::string& path) = 0;
  virtual bool IsDirectory(const std::string& path) = 0;
  // Entries of a folder, without "." and "..", in no particular order.
  virtual std::vector<DirectoryEntry> ListDirectory(const std::string& path) = 0;
  // Removes a file; answers false when it did not exist.
  virtual bool Remove(const std::string& path) = 0;
  // Replaces `to` when it exists.
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  virtual void CreateDirectory(const std::string& path) = 0;
  // A new folder `prefix` + six random characters inside `parent` (which must exist) that no
  // other process can be using, for the files one run writes and removes again; answers its
  // path.
  virtual std::string CreatePrivateFolder(const std::string& parent, std::string_view prefix) = 0;
  // Removes a folder that is empty; false when it is missing or still holds entries.
  virtual bool RemoveEmptyFolder(const std::string& path) = 0;
};

#ifdef _WIN32
// The Windows file system: CreateFileW with share modes, LockFileEx byte-range locks. Names are
// Windows-1252 bytes (the system's ANSI code page), turned into wide names for the system.
class WindowsFileSystem final : public FileSystem {
 public:
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
  std::unique_ptr<File> OpenWithSharing(const std::string& path, OpenMode mode,
                                        Sharing sharing) override;
  void Append(const std::string& path, std::string_view bytes, bool create) override;
  bool Exists(const std::string& path) override;
  bool IsDirectory(const std::string& path) override;
  std::vector<DirectoryEntry> ListDirectory(const std::string& path) override;
  bool Remove(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  void CreateDirectory(const std::string& path) override;
  std::string CreatePrivateFolder(const std::string& parent, std::string_view prefix) override;
  bool RemoveEmptyFolder(const std::string& path) override;
};
using NativeFileSystem = WindowsFileSystem;
// The name the callers use for the machine's own file system.
using PosixFileSystem = WindowsFileSystem;
#else
// The real file system of this machine, with fcntl open-file-description locks.
class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
  void Append(const std::string& path, std::string_view bytes, bool create) override;
  bool Exists(const std::string& path) override;
  bool IsDirectory(const std::string& path) override;
  std::vector<DirectoryEntry> ListDirectory(const std::string& path) override;
  bool Remove(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  void CreateDirectory(const std::string& path) override;
  std::string CreatePrivateFolder(const std::string& parent, std::string_view prefix) override;
  bool RemoveEmptyFolder(const std::string& path) override;
};
using NativeFileSystem = PosixFileSystem;
#endif

}  // namespace morvento::platform

#endif  // MORVENTO_PLATFORM_FILE_SYSTEM_H_
