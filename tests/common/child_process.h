// Forked child processes for the tests of locks and sharing: a lock is a property of an open
// file, so conflicts are shown between real processes, never pretended within one.
#ifndef MORVENTO_TESTS_COMMON_CHILD_PROCESS_H_
#define MORVENTO_TESTS_COMMON_CHILD_PROCESS_H_

#include <sys/types.h>

#include <functional>

namespace morvento::testing {

// Runs `body` in a forked child, which exits with status 0 when it answered true (an
// exception is reported on standard error and counts as false).
pid_t SpawnChild(const std::function<bool()>& body);
// Waits for the child; true when it exited with status 0.
bool ChildSucceeded(pid_t pid);
// SpawnChild and ChildSucceeded together.
inline bool RunInChild(const std::function<bool()>& body) {
  return ChildSucceeded(SpawnChild(body));
}

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_COMMON_CHILD_PROCESS_H_
