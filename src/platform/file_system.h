// The file system as the rest of the program sees it: opening files, listing folders, removing
// and renaming. The posix implementation is the real one; a test can wrap it to inject a
// failing write or lock.
#ifndef MORVENTO_PLATFORM_FILE_SYSTEM_H_
#define MORVENTO_PLATFORM_FILE_SYSTEM_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"

namespace morvento::platform {

enum class OpenMode {
  kReadOnly,
  kReadWrite,
  kCreateNew,  // read-write; fails when the file exists
  kCreateOrTruncate,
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
  virtual bool Exists(const std::string& path) = 0;
  virtual bool IsDirectory(const std::string& path) = 0;
  // Entries of a folder, without "." and "..", in no particular order.
  virtual std::vector<DirectoryEntry> ListDirectory(const std::string& path) = 0;
  // Removes a file; answers false when it did not exist.
  virtual bool Remove(const std::string& path) = 0;
  // Replaces `to` when it exists.
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  virtual void CreateDirectory(const std::string& path) = 0;
};

// The real file system of this machine, with fcntl open-file-description locks.
class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
  bool Exists(const std::string& path) override;
  bool IsDirectory(const std::string& path) override;
  std::vector<DirectoryEntry> ListDirectory(const std::string& path) override;
  bool Remove(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  void CreateDirectory(const std::string& path) override;
};

}  // namespace morvento::platform

#endif  // MORVENTO_PLATFORM_FILE_SYSTEM_H_
