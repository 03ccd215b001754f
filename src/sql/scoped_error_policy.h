// The failure policy of a connection (`abort_on_errors`, `display_errors`) changed for one
// stretch of work and put back on every way out, exceptions included. The connection is shared
// by the whole run: a probe that switches raising off and then fails half-way must not leave
// every later statement of the run returning false where it should raise.
//
//   {
//     const ScopedErrorPolicy quiet = ScopedErrorPolicy::Silent(data_source);
//     data_source.Execute("DROP INDEX ...");  // may fail: false, unreported
//   }                                          // the run's policy is back
#ifndef MORVENTO_SQL_SCOPED_ERROR_POLICY_H_
#define MORVENTO_SQL_SCOPED_ERROR_POLICY_H_

#include <optional>

#include "sql/data_source.h"

namespace morvento::sql {

class ScopedErrorPolicy {
 public:
  // The switches to change; an absent one keeps the connection's value.
  struct Change {
    std::optional<bool> abort_on_errors;
    std::optional<bool> display_errors;
  };

  ScopedErrorPolicy(SqlDataSource& data_source, Change change);
  ~ScopedErrorPolicy();
  ScopedErrorPolicy(const ScopedErrorPolicy&) = delete;
  ScopedErrorPolicy& operator=(const ScopedErrorPolicy&) = delete;

  // Failing statements return false instead of raising; they are still reported.
  static ScopedErrorPolicy Tolerant(SqlDataSource& data_source) {
    return ScopedErrorPolicy(data_source, {.abort_on_errors = false});
  }
  // Failing statements are not reported; whether they raise is unchanged.
  static ScopedErrorPolicy Unreported(SqlDataSource& data_source) {
    return ScopedErrorPolicy(data_source, {.display_errors = false});
  }
  // Failing statements neither raise nor are reported: probes whose failure is an answer.
  static ScopedErrorPolicy Silent(SqlDataSource& data_source) {
    return ScopedErrorPolicy(data_source, {.abort_on_errors = false, .display_errors = false});
  }

 private:
  SqlDataSource& data_source_;
  const bool saved_abort_on_errors_;
  const bool saved_display_errors_;
};

}  // namespace morvento::sql

#endif  // MORVENTO_SQL_SCOPED_ERROR_POLICY_H_
