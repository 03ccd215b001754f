/*
 * Implements File over a posix descriptor: positioned reads and writes that retry after EINTR and
 * loop over partial transfers, plus size, truncation, data sync and byte-range locks through
 * open-file-description fcntl calls. Each failing call becomes a PlatformError naming the
 * operation and the file's path, and lock errors also carry the byte range.
 */
#include "platform/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/platform_error.h"

namespace morvento::platform {
namespace {

// Builds the lock record for a range counted from the start of the file; a length of 0 reaches to
// the end of the file however it grows, as fcntl defines.
struct flock OfdLock(short type, std::uint64_t offset, std::uint64_t length) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = static_cast<off_t>(length);
  lock.l_pid = 0;  // required by OFD locks
  return lock;
}

short LockType(LockMode mode) { return mode == LockMode::kShared ? F_RDLCK : F_WRLCK; }

// Appended to the operation text: offset 100 with length 8 gives " [100, 8 bytes]".
std::string RangeText(std::uint64_t offset, std::uint64_t length) {
  return " [" + std::to_string(offset) + ", " + std::to_string(length) + " bytes]";
}

}  // namespace

PosixFile::~PosixFile() { ::close(fd_); }

std::size_t PosixFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t got =
        ::pread(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw SystemError("read", path_);
    }
    // A zero read is the end of the file, so the count returned can be shorter than the span: 10
    // bytes asked at offset 95 of a 100-byte file give 5.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void PosixFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t put =
        ::pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
    if (put < 0) {
      if (errno == EINTR) continue;
      throw SystemError("write", path_);
    }
    done += static_cast<std::size_t>(put);
  }
}

std::uint64_t PosixFile::Size() {
  struct stat st = {};
  if (::fstat(fd_, &st) != 0) throw SystemError("stat", path_);
  return static_cast<std::uint64_t>(st.st_size);
}

void PosixFile::Truncate(std::uint64_t size) {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) throw SystemError("truncate", path_);
}

void PosixFile::Sync() {
  if (::fdatasync(fd_) != 0) throw SystemError("sync", path_);
}

bool PosixFile::TryLock(std::uint64_t offset, std::uint64_t length, LockMode mode) {
  struct flock lock = OfdLock(LockType(mode), offset, length);
  while (::fcntl(fd_, F_OFD_SETLK, &lock) != 0) {
    if (errno == EINTR) continue;
    // A conflicting lock answers false at once instead of waiting; Lock below waits with
    // F_OFD_SETLKW.
    if (errno == EAGAIN || errno == EACCES) return false;
    throw SystemError("lock" + RangeText(offset, length), path_);
  }
  return true;
}

void PosixFile::Lock(std::uint64_t offset, std::uint64_t length, LockMode mode) {
  struct flock lock = OfdLock(LockType(mode), offset, length);
  while (::fcntl(fd_, F_OFD_SETLKW, &lock) != 0) {
    if (errno == EINTR) continue;
    throw SystemError("lock" + RangeText(offset, length), path_);
  }
}

void PosixFile::Unlock(std::uint64_t offset, std::uint64_t length) {
  struct flock lock = OfdLock(F_UNLCK, offset, length);
  while (::fcntl(fd_, F_OFD_SETLK, &lock) != 0) {
    if (errno == EINTR) continue;
    throw SystemError("unlock" + RangeText(offset, length), path_);
  }
}

}  // namespace morvento::platform
