// The posix file: pread/pwrite and fcntl open-file-description locks (F_OFD_SETLK/SETLKW).
// OFD locks belong to the open file description, so every PosixFile conflicts with every other
// open of the same file, also inside one process, and closing one descriptor never drops the
// locks of another.
#ifndef MORVENTO_PLATFORM_POSIX_FILE_H_
#define MORVENTO_PLATFORM_POSIX_FILE_H_

#include <cstdint>
#include <string>

#include "platform/file.h"

namespace morvento::platform {

class PosixFile final : public File {
 public:
  // Takes ownership of an open descriptor.
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFile() override;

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
  int fd_;
  std::string path_;
};

}  // namespace morvento::platform

#endif  // MORVENTO_PLATFORM_POSIX_FILE_H_
