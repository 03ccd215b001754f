// Runs an action when the scope ends, on every way out: the release half of a hand-made
// acquire/release pair (a byte-range lock, a changed order) that has no object of its own.
//
// A failing action on a normal exit raises its error, as a release written at the end of the
// function would. While an error is already on its way out, a failing action is dropped: the
// first error is the one that explains what went wrong.
#ifndef MORVENTO_XBASE_CORE_SCOPE_EXIT_H_
#define MORVENTO_XBASE_CORE_SCOPE_EXIT_H_

#include <exception>
#include <utility>

namespace morvento::xbase {

template <typename Action>
class ScopeExit {
 public:
  explicit ScopeExit(Action action)
      : action_(std::move(action)), errors_on_entry_(std::uncaught_exceptions()) {}
  ~ScopeExit() noexcept(false) {
    if (std::uncaught_exceptions() == errors_on_entry_) {
      action_();
      return;
    }
    try {
      action_();
    } catch (...) {
      // Unwinding already: the error in flight stands.
    }
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Action action_;
  const int errors_on_entry_;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CORE_SCOPE_EXIT_H_
