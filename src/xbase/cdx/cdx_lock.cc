#include "xbase/cdx/cdx_lock.h"

#include <cstdint>
#include <string>

#include "xbase/core/lock_wait.h"

namespace morvento::xbase {

using platform::LockMode;
using platform::ScopedLock;

namespace {

// Takes a lock within the request's bound, or raises LockTimeout naming it.
ScopedLock Take(platform::File& file, std::uint64_t offset, std::uint64_t length, LockMode mode,
                const CdxLockRequest& request, const char* what) {
  if (!file.LockWithin(offset, length, mode, request.wait)) {
    throw LockTimeout(what, file.path(), request.wait);
  }
  return ScopedLock::Adopt(file, offset, length);
}

}  // namespace

CdxLock::CdxLock(platform::File& file, const CdxLockRequest& request) {
  if (request.kind == CdxLockKind::kRead) {
    ScopedLock writer_byte;
    if (request.reader_checks_writer) {
      // Shared is enough to wait behind a writer, keeps such readers from excluding each
      // other, and is what a read-only open may take.
      writer_byte =
          Take(file, kCdxWriteLockOffset, 1, LockMode::kShared, request, "index writer byte");
    }
    first_ = Take(file, kCdxReadLockBase + request.slot, 1, LockMode::kShared, request,
                  "index reader lock");
    return;  // the writer byte goes here, once the reader byte is held
  }
  if (file.TryLock(kCdxWriteLockOffset, kCdxWriteLockLength, LockMode::kExclusive)) {
    first_ = ScopedLock::Adopt(file, kCdxWriteLockOffset, kCdxWriteLockLength);
    return;
  }
  // Should the second step time out, the first one's lock goes with this half-built object.
  first_ = Take(file, kCdxWriteLockOffset, 1, LockMode::kExclusive, request, "index writer lock");
  second_ = Take(file, kCdxReadLockBase, kCdxReadLockSlots, LockMode::kExclusive, request,
                 "index writer lock");
}

}  // namespace morvento::xbase
