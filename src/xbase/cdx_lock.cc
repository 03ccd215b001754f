/*
 * Maps a lock kind to its range on the CDX file: a reader takes one shared byte chosen by slot, a
 * writer one exclusive range.
 */
#include "xbase/cdx_lock.h"

namespace morvento::xbase {

platform::ScopedLock TakeCdxLock(platform::File& file, CdxLockKind kind, uint16_t slot) {
  if (kind == CdxLockKind::kRead) {
    return platform::ScopedLock(file, kCdxReadLockBase + slot, 1, platform::LockMode::kShared);
  }
  return platform::ScopedLock(file, kCdxWriteLockOffset, kCdxWriteLockLength,
                              platform::LockMode::kExclusive);
}

}  // namespace morvento::xbase
