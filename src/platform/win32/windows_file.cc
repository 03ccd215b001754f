/*
 * Implements the File interface on a Windows handle. Every read, write and lock names its byte
 * offset through an OVERLAPPED built by At instead of using the handle's current position. Reads
 * and writes loop in pieces of at most kMaxTransfer bytes. Failed calls become PlatformError, and
 * lock errors carry the range in the operation text.
 */
#include "platform/win32/windows_file.h"

#include <algorithm>
#include <cstdint>

namespace morvento::platform {
namespace {

// The largest piece one ReadFile or WriteFile call moves.
constexpr std::size_t kMaxTransfer = 1u << 30;

// Splits a 64-bit offset over the two 32-bit fields: offset 0x100000005 gives Offset 5 and
// OffsetHigh 1.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

DWORD Low(std::uint64_t value) { return static_cast<DWORD>(value & 0xFFFFFFFFu); }
DWORD High(std::uint64_t value) { return static_cast<DWORD>(value >> 32); }

// Text appended to the operation name, e.g. offset 4096 and length 1 give " [4096, 1 bytes]".
std::string RangeText(std::uint64_t offset, std::uint64_t length) {
  return " [" + std::to_string(offset) + ", " + std::to_string(length) + " bytes]";
}

}  // namespace

std::size_t WindowsFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> data) {
  std::size_t done = 0;
  while (done < data.size()) {
    OVERLAPPED at = At(offset + done);
    DWORD got = 0;
    // ReadFile takes a DWORD count, so a larger span is moved in 1 GiB pieces: a 3 GiB span takes
    // three calls.
    const DWORD want = static_cast<DWORD>(std::min(data.size() - done, kMaxTransfer));
    if (!ReadFile(handle_.get(), data.data() + done, want, &got, &at)) {
      // Reaching the end of the file ends the loop instead of failing, as does a read of zero
      // bytes below. The caller gets the count read so far, which may be less than the span.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      throw WindowsError("read", path_);
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

void WindowsFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
  std::size_t done = 0;
  while (done < data.size()) {
    OVERLAPPED at = At(offset + done);
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(std::min(data.size() - done, kMaxTransfer));
    if (!WriteFile(handle_.get(), data.data() + done, want, &put, &at)) {
      throw WindowsError("write", path_);
    }
    done += put;
  }
}

std::uint64_t WindowsFile::Size() {
  LARGE_INTEGER size = {};
  if (!GetFileSizeEx(handle_.get(), &size)) throw WindowsError("stat", path_);
  return static_cast<std::uint64_t>(size.QuadPart);
}

void WindowsFile::Truncate(std::uint64_t size) {
  FILE_END_OF_FILE_INFO end = {};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFileInformationByHandle(handle_.get(), FileEndOfFileInfo, &end, sizeof end)) {
    throw WindowsError("truncate", path_);
  }
}

void WindowsFile::Sync() {
  if (!FlushFileBuffers(handle_.get())) throw WindowsError("sync", path_);
}

bool WindowsFile::LockRange(std::uint64_t offset, std::uint64_t length, LockMode mode, bool wait) {
  // Without wait the lock is requested with LOCKFILE_FAIL_IMMEDIATELY. A range held elsewhere then
  // comes back as ERROR_LOCK_VIOLATION or ERROR_IO_PENDING, and both give false. Any other error,
  // and every error while waiting, throws.
  DWORD flags = mode == LockMode::kExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
  if (!wait) flags |= LOCKFILE_FAIL_IMMEDIATELY;
  OVERLAPPED at = At(offset);
  if (LockFileEx(handle_.get(), flags, 0, Low(length), High(length), &at)) return true;
  const DWORD code = GetLastError();
  if (!wait && (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING)) return false;
  throw WindowsError("lock" + RangeText(offset, length), path_, code);
}

bool WindowsFile::TryLock(std::uint64_t offset, std::uint64_t length, LockMode mode) {
  return LockRange(offset, length, mode, false);
}

void WindowsFile::Lock(std::uint64_t offset, std::uint64_t length, LockMode mode) {
  LockRange(offset, length, mode, true);
}

void WindowsFile::Unlock(std::uint64_t offset, std::uint64_t length) {
  OVERLAPPED at = At(offset);
  if (UnlockFileEx(handle_.get(), 0, Low(length), High(length), &at)) return;
  const DWORD code = GetLastError();
  if (code == ERROR_NOT_LOCKED) return;  // unlocking what is not locked is harmless
  throw WindowsError("unlock" + RangeText(offset, length), path_, code);
}

}  // namespace morvento::platform
