// How long the table engine waits for a lock that another process holds, and the error of a
// wait that ran out.
//
// The desktop program that shares the tables may hold a lock for as long as its user leaves a
// dialog open. A request must not wait behind it for ever: every wait for a lock of another
// process (the header lock of an append, the lock of a new record, the index locks) ends after
// the bound of the run's TableContext, and the operation then fails with LockTimeout before it
// has written anything.
#ifndef MORVENTO_XBASE_CORE_LOCK_WAIT_H_
#define MORVENTO_XBASE_CORE_LOCK_WAIT_H_

#include <chrono>
#include <string>

#include "xbase/core/corruption.h"
#include "xbase/core/runtime_error.h"

namespace morvento::xbase {

// The bound when the installation sets none: long enough for any save of the desktop program,
// short enough that a client still gets its answer.
inline constexpr std::chrono::milliseconds kDefaultLockWait{30'000};

inline constexpr int kLockTimeoutSubcode = 1038;

class LockTimeout : public RuntimeError {
 public:
  // lock: which lock ("header lock", "index writer lock", "lock of record 6");
  // file: the file it lies on; waited: the bound that ran out.
  LockTimeout(std::string lock, std::string file, std::chrono::milliseconds waited)
      : RuntimeError("Lock not obtained in time", kTableEngineSubsystem,
                     lock + " of " + file + " after " + std::to_string(waited.count()) + " ms",
                     kLockTimeoutSubcode),
        lock_(std::move(lock)),
        file_(std::move(file)) {}

  const std::string& lock() const { return lock_; }
  const std::string& file() const { return file_; }

 private:
  std::string lock_;
  std::string file_;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CORE_LOCK_WAIT_H_
