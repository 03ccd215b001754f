#include "xbase/cdx/cdx_lock.h"

namespace morvento::xbase {

using platform::LockMode;
using platform::ScopedLock;

CdxLock::CdxLock(platform::File& file, CdxLockKind kind, uint16_t slot) {
  if (kind == CdxLockKind::kRead) {
    first_ = ScopedLock(file, kCdxReadLockBase + slot, 1, LockMode::kShared);
    return;
  }
  if (file.TryLock(kCdxWriteLockOffset, kCdxWriteLockLength, LockMode::kExclusive)) {
    first_ = ScopedLock::Adopt(file, kCdxWriteLockOffset, kCdxWriteLockLength);
    return;
  }
  first_ = ScopedLock(file, kCdxWriteLockOffset, 1, LockMode::kExclusive);
  second_ = ScopedLock(file, kCdxReadLockBase, kCdxReadLockSlots, LockMode::kExclusive);
}

}  // namespace morvento::xbase
