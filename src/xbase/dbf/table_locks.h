// Where the table engine places its byte-range locks on the DBF file. The interactive program
// that shares the tables locks the same bytes (its "scheme 2"), so both see each other's locks.
// All ranges lie beyond any real data; nothing in the files marks a lock.
//
//   what                      offset                         length          mode
//   header / append           1,000,000,000 ("record 0")     1               exclusive
//   record n                  1,000,000,000 + n              1               exclusive
//   whole file                1,000,000,001                  1,000,000,000   exclusive
//   open mode (ours only)     2^46                           1               shared opens take
//                                                                            it shared, exclusive
//                                                                            opens exclusive
//
// The open-mode byte stands in for the Windows share modes between our own processes: a
// shared open and an exclusive open of one table conflict on it, so the second one is refused.
#ifndef MORVENTO_XBASE_DBF_TABLE_LOCKS_H_
#define MORVENTO_XBASE_DBF_TABLE_LOCKS_H_

#include <cstdint>

namespace morvento::xbase {

inline constexpr std::uint64_t kRecordLockBase = 1'000'000'000;
inline constexpr std::uint64_t kHeaderLockOffset = kRecordLockBase;
inline constexpr std::uint64_t kFileLockOffset = kRecordLockBase + 1;
inline constexpr std::uint64_t kFileLockLength = 1'000'000'000;
inline constexpr std::uint64_t kOpenModeLockOffset = std::uint64_t{1} << 46;

constexpr std::uint64_t RecordLockOffset(std::uint32_t record) { return kRecordLockBase + record; }

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_DBF_TABLE_LOCKS_H_
