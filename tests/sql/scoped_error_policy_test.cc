/*
 * Checks that each error policy scope changes how a connection treats a failed statement and
 * restores both flags when the scope ends, even when it is left by an exception. A connection that
 * was never connected fails every statement, and the error reporter counts how often a failure is
 * reported.
 */
#include "sql/scoped_error_policy.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace morvento::sql {
namespace {

// A connection that was never connected fails every statement, which is all these need.
struct PolicyCase {
  const char* name;
  ScopedErrorPolicy (*scope)(SqlDataSource&);
  bool raises;
  bool reported;
};

TEST(ScopedErrorPolicyTest, AppliesItsChangeAndRestoresOnEveryWayOut) {
  // Tolerant reports but does not throw, Unreported throws without reporting, and Silent does
  // neither.
  const PolicyCase cases[] = {
      {"Tolerant", &ScopedErrorPolicy::Tolerant, false, true},
      {"Unreported", &ScopedErrorPolicy::Unreported, true, false},
      {"Silent", &ScopedErrorPolicy::Silent, false, false},
  };
  for (const PolicyCase& c : cases) {
    SCOPED_TRACE(c.name);
    SqlDataSource connection;
    int reported = 0;
    connection.set_error_reporter([&](const SqlError&) { ++reported; });
    try {
      const ScopedErrorPolicy scope = c.scope(connection);
      if (c.raises) {
        EXPECT_THROW(connection.Execute("Select 1"), SqlError);
      } else {
        EXPECT_FALSE(connection.Execute("Select 1"));
      }
      EXPECT_EQ(reported, c.reported ? 1 : 0);
      // Leaving the scope by an exception checks that the flags are restored during unwinding too.
      throw std::runtime_error("left by an exception");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(connection.abort_on_errors);
    EXPECT_TRUE(connection.display_errors);
    reported = 0;
    // After the scope the default policy is back, so the statement both throws and is reported
    // once.
    EXPECT_THROW(connection.Execute("Select 1"), SqlError);
    EXPECT_EQ(reported, 1);
  }
}

TEST(ScopedErrorPolicyTest, RestoresARunThatWasAlreadyTolerant) {
  SqlDataSource connection;
  // The scope restores the values it found, so abort_on_errors, already off, stays off instead of
  // being set to true.
  connection.abort_on_errors = false;
  {
    const ScopedErrorPolicy scope = ScopedErrorPolicy::Silent(connection);
    EXPECT_FALSE(connection.display_errors);
  }
  EXPECT_FALSE(connection.abort_on_errors);
  EXPECT_TRUE(connection.display_errors);
}

}  // namespace
}  // namespace morvento::sql
