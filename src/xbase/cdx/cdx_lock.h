// The index lock protocol shared with the desktop program's driver family. Both locks lie far
// beyond the data, on the CDX file itself:
//
//   reader: 1 byte at kCdxReadLockBase + slot, slot a random value 0..0xFFFF, shared mode, so
//           that readers never exclude each other;
//   writer: kCdxWriteLockLength bytes from kCdxWriteLockOffset, exclusive: the writer byte
//           (kCdxWriteLockOffset, just below the reader area) and every reader byte.
//
// A writer that cannot have the whole range at once (a reader is inside, or another writer)
// takes it in two steps, as the desktop program's writers do: first the writer byte alone,
// waiting for it, then the reader area, waiting for the readers to leave. Holding the writer
// byte meanwhile announces the waiting writer: other writers queue behind it, and readers that
// look at the writer byte before taking theirs let it in. Either way the writer ends up
// holding the same bytes.
//
// Readers that came one after another could keep the reader area busy for ever, so every
// opener's reader of every kCdxReaderTurnsPerWriterCheck-th turn looks at the writer byte
// first: it takes it in shared mode (waiting behind a writer that holds it), takes its own
// reader byte and lets the writer byte go again. A waiting writer thus stops each reader
// within a few turns, and the reader area drains.
//
// Every wait is bounded: a lock that another process keeps for longer raises LockTimeout, and
// nothing of this lock stays held.
//
// Whoever holds either lock re-reads the change counter (file header offset 8, big-endian) and
// drops decoded pages when it moved; a writer adds one to it before its first write.
#ifndef MORVENTO_XBASE_CDX_CDX_LOCK_H_
#define MORVENTO_XBASE_CDX_CDX_LOCK_H_

#include <chrono>
#include <cstdint>

#include "platform/file.h"

namespace morvento::xbase {

inline constexpr std::uint64_t kCdxReadLockBase = 0xFFFF0000;
inline constexpr std::uint32_t kCdxReadLockSlots = 0x10000;
inline constexpr std::uint64_t kCdxWriteLockOffset = 0xFFFEFFFF;
inline constexpr std::uint64_t kCdxWriteLockLength = 0x10001;
inline constexpr std::uint64_t kCdxReaderTurnsPerWriterCheck = 16;

enum class CdxLockKind { kRead, kWrite };

// How one lock is to be taken.
struct CdxLockRequest {
  CdxLockKind kind = CdxLockKind::kRead;
  std::uint16_t slot = 0;             // the opener's reader byte
  bool reader_checks_writer = false;  // a reader's anti-starvation turn
  std::chrono::milliseconds wait{0};  // the bound of every wait
};

// The bytes one opener holds on the CDX file: a reader byte, or the writer range taken at
// once or in its two steps (then released in reverse, reader area first).
class CdxLock {
 public:
  CdxLock() = default;
  // Takes the reader byte or the writer range, waiting for it at most request.wait; raises
  // LockTimeout when it stays held, holding nothing then.
  CdxLock(platform::File& file, const CdxLockRequest& request);

  bool held() const { return first_.held(); }

 private:
  platform::ScopedLock first_;   // the reader byte, the whole writer range or the writer byte
  platform::ScopedLock second_;  // the reader area, when the writer range came in two steps
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CDX_CDX_LOCK_H_
