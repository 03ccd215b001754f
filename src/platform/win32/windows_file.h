// The Windows file: positioned ReadFile/WriteFile and LockFileEx byte-range locks on a handle.
//
// Windows locks belong to the handle, as the locks of the File interface do: every open of a
// file conflicts with every other, also inside one process. Two differences from posix locks
// that callers keep by taking and releasing exactly the same ranges: a range is unlocked only
// by naming it exactly as it was locked, and an exclusive lock overlapping a lock of the same
// handle is refused too. Windows also enforces locks on reads and writes of the locked bytes,
// which never matters here: every lock range lies beyond the data.
#ifndef MORVENTO_PLATFORM_WIN32_WINDOWS_FILE_H_
#define MORVENTO_PLATFORM_WIN32_WINDOWS_FILE_H_

#include <cstdint>
#include <string>

#include "platform/file.h"
#include "platform/win32/windows_api.h"

namespace morvento::platform {

class WindowsFile final : public File {
 public:
  WindowsFile(UniqueHandle handle, std::string path)
      : handle_(std::move(handle)), path_(std::move(path)) {}

  const std::string& path() const override { return path_; }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> data) override;
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) override;
  std::uint64_t Size() override;
  void Truncate(std::uint64_t size) override;
  void Sync() override;
  bool TryLock(std::uint64_t offset, std::uint64_t length, LockMode mode) override;
  void Lock(std::uint64_t offset, std::uint64_t length, LockMode mode) override;
  void Unlock(std::uint64_t offset, std::uint64_t length) override;

 private:
  bool LockRange(std::uint64_t offset, std::uint64_t length, LockMode mode, bool wait);

  UniqueHandle handle_;
  std::string path_;
};

}  // namespace morvento::platform

#endif  // MORVENTO_PLATFORM_WIN32_WINDOWS_FILE_H_
