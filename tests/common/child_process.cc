/*
 * Test helpers for running code in a forked child: SpawnChild runs a body there and turns its
 * result or exception into the exit status ChildSucceeded reads back. HoldingChild adds two pipes:
 * the child writes one mark on the ready pipe once it holds, then blocks until the parent closes
 * the release pipe, after which Release reaps it. A process-wide list of unreleased release ends
 * makes each later child close its inherited copies.
 */
#include "common/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

namespace morvento::testing {

namespace {

// The release ends of the holding children this process started and has not released yet. A
// child forked later closes its copies at once: a copy kept open would keep the holding child
// from ever seeing its release.
std::vector<int>& OpenReleaseEnds() {
  static std::vector<int> ends;
  return ends;
}

}  // namespace

pid_t SpawnChild(const std::function<bool()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (int end : OpenReleaseEnds()) ::close(end);
    OpenReleaseEnds().clear();
    bool ok = false;
    try {
      ok = body();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "child failed\n");
    }
    ::_exit(ok ? 0 : 1);
  }
  return pid;
}

HoldingChild::HoldingChild(const std::function<bool(const Hold& hold)>& body, Start start) {
  int ready[2];
  int release[2];
  if (::pipe(ready) != 0) return;
  if (::pipe(release) != 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    return;
  }
  pid_ = SpawnChild([&] {
    ::close(ready[0]);
    ::close(release[1]);
    const Hold hold = [&] {
      const char mark = 'H';
      if (::write(ready[1], &mark, 1) != 1) return;
      char ignored;
      // read returns 0 only once every write end is closed, which Release does.
      while (::read(release[0], &ignored, 1) > 0) {
      }
    };
    return body(hold);
  });
  ::close(ready[1]);
  ::close(release[0]);
  release_fd_ = release[1];
  OpenReleaseEnds().push_back(release_fd_);
  ready_fd_ = ready[0];
  if (start == kWaitUntilHeld) WaitUntilHeld();
}

bool HoldingChild::WaitUntilHeld() {
  if (ready_fd_ < 0) return held_;
  char mark = 0;
  // When the child exits without holding, the read sees end of file and the child counts as not
  // held.
  held_ = ::read(ready_fd_, &mark, 1) == 1 && mark == 'H';
  ::close(ready_fd_);
  ready_fd_ = -1;
  return held_;
}

HoldingChild::~HoldingChild() { Release(); }

bool HoldingChild::Release() {
  // Repeated calls, including the destructor's, return the first result without waiting again.
  if (released_ || pid_ < 0) return succeeded_;
  released_ = true;
  if (ready_fd_ >= 0) ::close(ready_fd_);
  ready_fd_ = -1;
  std::erase(OpenReleaseEnds(), release_fd_);
  ::close(release_fd_);
  succeeded_ = ChildSucceeded(pid_);
  return succeeded_;
}

bool ChildSucceeded(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace morvento::testing
