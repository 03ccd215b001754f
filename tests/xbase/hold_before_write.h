// A record observer that parks a forked child inside a write: after the table has taken the
// write's locks and every observer registered before it (the indexes) has seen BeforeWrite,
// and before any byte is written. The parent then looks at what the child holds.
#ifndef MORVENTO_TESTS_XBASE_HOLD_BEFORE_WRITE_H_
#define MORVENTO_TESTS_XBASE_HOLD_BEFORE_WRITE_H_

#include <cstdint>
#include <span>

#include "common/child_process.h"
#include "xbase/dbf/table_observer.h"

namespace morvento::testing {

class HoldBeforeWrite final : public xbase::RecordObserver {
 public:
  explicit HoldBeforeWrite(const HoldingChild::Hold& hold) : hold_(hold) {}
  void BeforeWrite(std::uint32_t, std::span<const std::uint8_t>,
                   std::span<const std::uint8_t>) override {
    hold_();
  }
  void AfterWrite(std::uint32_t, std::span<const std::uint8_t>) override {}
  void AfterRebuild() override {}

 private:
  const HoldingChild::Hold& hold_;
};

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_XBASE_HOLD_BEFORE_WRITE_H_
