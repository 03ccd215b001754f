// The index lock protocol shared with the desktop program's driver family. Both locks lie far
// beyond the data, on the CDX file itself:
//
//   reader: 1 byte at kReadLockBase + slot, slot a random value 0..0xFFFF, shared mode, so that
//           readers never exclude each other;
//   writer: kWriteLockLength bytes from kWriteLockOffset, exclusive: it covers every reader
//           byte and overlaps every other writer.
//
// Whoever holds either lock re-reads the change counter (file header offset 8, big-endian) and
// drops decoded pages when it moved; a writer adds one to it before letting go.
#ifndef MORVENTO_XBASE_CDX_LOCK_H_
#define MORVENTO_XBASE_CDX_LOCK_H_

#include <cstdint>

#include "platform/file.h"

namespace morvento::xbase {

inline constexpr uint64_t kCdxReadLockBase = 0xFFFF0000;
inline constexpr uint32_t kCdxReadLockSlots = 0x10000;
inline constexpr uint64_t kCdxWriteLockOffset = 0xFFFEFFFF;
inline constexpr uint64_t kCdxWriteLockLength = 0x10001;

enum class CdxLockKind { kRead, kWrite };

// Holds the reader byte or the writer range, waiting for it.
platform::ScopedLock TakeCdxLock(platform::File& file, CdxLockKind kind, uint16_t slot);

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CDX_LOCK_H_
