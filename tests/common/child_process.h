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

// A forked child that takes something (locks) and keeps it while the parent looks. The body
// runs in the child and calls `hold` at the moment the parent should look: the constructor
// returns once the child is there (held() true), or once the child ended without getting
// there (held() false). The child stays inside `hold` until Release or the destructor.
// Constructed with kDoNotWait, it returns at once, so that the parent can look at the child
// while it waits for something on its way; WaitUntilHeld then waits as the constructor would.
class HoldingChild {
 public:
  using Hold = std::function<void()>;
  enum Start { kWaitUntilHeld, kDoNotWait };
  explicit HoldingChild(const std::function<bool(const Hold& hold)>& body,
                        Start start = kWaitUntilHeld);
  ~HoldingChild();
  HoldingChild(const HoldingChild&) = delete;
  HoldingChild& operator=(const HoldingChild&) = delete;

  bool held() const { return held_; }
  // Waits until the child calls `hold` or ends; answers held().
  bool WaitUntilHeld();
  pid_t pid() const { return pid_; }
  // Lets the child go on and waits for it; true when its body answered true.
  bool Release();

 private:
  pid_t pid_ = -1;
  int ready_fd_ = -1;    // the child writes one byte here when it holds
  int release_fd_ = -1;  // the child waits until this end is closed
  bool held_ = false;
  bool released_ = false;
  bool succeeded_ = false;
};

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_COMMON_CHILD_PROCESS_H_
