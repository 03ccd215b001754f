// An open file with positioned reads and writes and byte-range locks.
//
// Locks are advisory byte ranges that may lie far beyond the end of the file (the table lock
// scheme places them at 1,000,000,000 and above). They belong to the open file, not to the
// process: two opens of one file conflict with each other as two Windows handles do, and
// closing one open never drops the locks held through another. Unlocking a range that is not
// locked is harmless.
#ifndef MORVENTO_PLATFORM_FILE_H_
#define MORVENTO_PLATFORM_FILE_H_

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

namespace morvento::platform {

enum class LockMode {
  kShared,     // many holders at once; conflicts with every exclusive holder
  kExclusive,  // one holder; conflicts with every other holder
};

class File {
 public:
  virtual ~File() = default;
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // The path the file was opened by.
  virtual const std::string& path() const = 0;

  // Reads up to data.size() bytes at offset and returns how many were read; fewer only at the
  // end of the file.
  virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> data) = 0;
  // Writes all of data at offset, extending the file when needed.
  virtual void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) = 0;
  virtual std::uint64_t Size() = 0;
  virtual void Truncate(std::uint64_t size) = 0;
  // Pushes written data to the storage device.
  virtual void Sync() = 0;

  // Takes the lock at once or answers false when another open holds a conflicting one.
  virtual bool TryLock(std::uint64_t offset, std::uint64_t length, LockMode mode) = 0;
  // Waits until the lock is granted.
  virtual void Lock(std::uint64_t offset, std::uint64_t length, LockMode mode) = 0;
  // Waits at most `bound` (real time) for the lock; false when it was not granted by then.
  // Neither system has a lock call with a time limit, so this tries again and again, the
  // pauses growing from 1 ms to 16 ms: short enough to catch a lock that another program holds
  // for a moment, long enough not to spin.
  bool LockWithin(std::uint64_t offset, std::uint64_t length, LockMode mode,
                  std::chrono::milliseconds bound);
  virtual void Unlock(std::uint64_t offset, std::uint64_t length) = 0;

  // Reads exactly data.size() bytes; a short read raises PlatformError ("truncated").
  void ReadExactlyAt(std::uint64_t offset, std::span<std::uint8_t> data);
};

// Holds a byte-range lock for its lifetime.
class ScopedLock {
 public:
  ScopedLock() = default;
  // Takes the lock and waits for it.
  ScopedLock(File& file, std::uint64_t offset, std::uint64_t length, LockMode mode);
  // Adopts a lock already held (after a successful TryLock).
  static ScopedLock Adopt(File& file, std::uint64_t offset, std::uint64_t length);
  ScopedLock(ScopedLock&& other) noexcept;
  ScopedLock& operator=(ScopedLock&& other) noexcept;
  ~ScopedLock();

  bool held() const { return file_ != nullptr; }
  void Release();

 private:
  File* file_ = nullptr;
  std::uint64_t offset_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace morvento::platform

#endif  // MORVENTO_PLATFORM_FILE_H_
