/*
 * Saves both failure switches of the connection when built and applies the requested ones, with an
 * absent one keeping its saved value. The destructor writes the saved values back.
 */
#include "sql/scoped_error_policy.h"

namespace morvento::sql {

ScopedErrorPolicy::ScopedErrorPolicy(SqlDataSource& data_source, Change change)
    : data_source_(data_source),
      saved_abort_on_errors_(data_source.abort_on_errors),
      saved_display_errors_(data_source.display_errors) {
  data_source_.abort_on_errors = change.abort_on_errors.value_or(saved_abort_on_errors_);
  data_source_.display_errors = change.display_errors.value_or(saved_display_errors_);
}

// Restores unconditionally, so any change made inside the scope is undone too.
ScopedErrorPolicy::~ScopedErrorPolicy() {
  data_source_.abort_on_errors = saved_abort_on_errors_;
  data_source_.display_errors = saved_display_errors_;
}

}  // namespace morvento::sql
