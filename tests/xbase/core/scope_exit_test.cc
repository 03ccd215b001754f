/*
 * Checks that ScopeExit runs its action once when its scope ends, whether normally or through an
 * exception, and that an action that throws passes its error on only when no other exception is
 * already leaving the scope.
 */
#include "xbase/core/scope_exit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace morvento::xbase {
namespace {

TEST(ScopeExitTest, RunsOnANormalExitAndOnAnError) {
  int runs = 0;
  {
    const ScopeExit count([&runs] { ++runs; });
  }
  EXPECT_EQ(runs, 1);
  try {
    const ScopeExit count([&runs] { ++runs; });
    throw std::runtime_error("work failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(runs, 2);
}

TEST(ScopeExitTest, AFailingReleaseRaisesUnlessAnErrorIsAlreadyOnItsWay) {
  auto release_fails = [] { throw std::runtime_error("release failed"); };
  // Normal exit: the release's own error is the answer.
  EXPECT_THROW({ const ScopeExit release(release_fails); }, std::runtime_error);
  // Leaving by an error: that error stands.
  try {
    const ScopeExit release(release_fails);
    // The release throws while this error is unwinding the scope; the catches below show that this
    // error arrives and the release's does not.
    throw std::logic_error("work failed");
  } catch (const std::logic_error& e) {
    EXPECT_EQ(std::string(e.what()), "work failed");
  } catch (const std::runtime_error&) {
    ADD_FAILURE() << "the release's error replaced the work's";
  }
}

}  // namespace
}  // namespace morvento::xbase
