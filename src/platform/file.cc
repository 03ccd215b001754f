/*
 * Builds exact reads, time-bounded locking and scoped locks on top of each File's own read and
 * lock calls. ScopedLock records a range only once it is held, moves hand ownership over so one
 * object unlocks, and release swallows unlock errors.
 */
#include "platform/file.h"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <utility>

#include "platform/platform_error.h"

namespace morvento::platform {

void File::ReadExactlyAt(std::uint64_t offset, std::span<std::uint8_t> data) {
  const std::size_t got = ReadAt(offset, data);
  if (got != data.size()) {
    throw PlatformError("read", path(), 0,
                        "truncated: wanted " + std::to_string(data.size()) + " bytes at offset " +
                            std::to_string(offset) + ", file has " + std::to_string(got));
  }
}

bool File::LockWithin(std::uint64_t offset, std::uint64_t length, LockMode mode,
                      std::chrono::milliseconds bound) {
  using Clock = std::chrono::steady_clock;
  // Example with a 50 ms bound: tries at about 0, 1, 3, 7, 15, 31 and 47 ms, then a 3 ms pause
  // reaches the deadline, one last try runs, and a failure answers false.
  constexpr std::chrono::milliseconds kLongestPause{16};
  const Clock::time_point deadline = Clock::now() + bound;
  std::chrono::milliseconds pause{1};
  while (!TryLock(offset, length, mode)) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return false;
    // The pause is cut to the time left, so the final try falls at the deadline, not up to 16 ms
    // after it.
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, kLongestPause);
  }
  return true;
}

ScopedLock::ScopedLock(File& file, std::uint64_t offset, std::uint64_t length, LockMode mode) {
  // Locked before any field is set: if Lock raises, file_ stays null and the destructor unlocks
  // nothing.
  file.Lock(offset, length, mode);
  file_ = &file;
  offset_ = offset;
  length_ = length;
}

ScopedLock ScopedLock::Adopt(File& file, std::uint64_t offset, std::uint64_t length) {
  ScopedLock lock;
  lock.file_ = &file;
  lock.offset_ = offset;
  lock.length_ = length;
  return lock;
}

// The source is left empty, so only the moved-to object unlocks.
ScopedLock::ScopedLock(ScopedLock&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), offset_(other.offset_), length_(other.length_) {}

ScopedLock& ScopedLock::operator=(ScopedLock&& other) noexcept {
  if (this != &other) {
    Release();
    file_ = std::exchange(other.file_, nullptr);
    offset_ = other.offset_;
    length_ = other.length_;
  }
  return *this;
}

ScopedLock::~ScopedLock() { Release(); }

void ScopedLock::Release() {
  if (file_ == nullptr) return;
  File* file = std::exchange(file_, nullptr);
  try {
    file->Unlock(offset_, length_);
  } catch (...) {
    // Closing the file drops the lock anyway; a destructor must not throw.
  }
}

}  // namespace morvento::platform
