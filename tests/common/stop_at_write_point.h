// A record observer that ends its own process the moment a write passes a named point for the
// n-th time, with SIGKILL: nothing is flushed, unlocked or closed, as when the machine's
// operator kills the program or the power goes. Only for forked children of a test.
#ifndef MORVENTO_TESTS_COMMON_STOP_AT_WRITE_POINT_H_
#define MORVENTO_TESTS_COMMON_STOP_AT_WRITE_POINT_H_

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <span>

#include "xbase/dbf/table_observer.h"

namespace morvento::testing {

class StopAtWritePoint final : public xbase::RecordObserver {
 public:
  StopAtWritePoint(xbase::WritePoint point, int nth) : point_(point), nth_(nth) {}

  void BeforeWrite(std::uint32_t, std::span<const std::uint8_t>,
                   std::span<const std::uint8_t>) override {}
  void AfterWrite(std::uint32_t, std::span<const std::uint8_t>) override {}
  void AfterRebuild() override {}
  void Reached(xbase::WritePoint point, std::uint32_t) override {
    if (point == point_ && ++passes_ == nth_) ::kill(::getpid(), SIGKILL);
  }

  // How often the point was passed without stopping (fewer than nth: it never stopped).
  int passes() const { return passes_; }

 private:
  xbase::WritePoint point_;
  int nth_;
  int passes_ = 0;
};

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_COMMON_STOP_AT_WRITE_POINT_H_
