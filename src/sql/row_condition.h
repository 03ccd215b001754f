// The one-column conditions of the cursor's search and filter (ADO syntax), evaluated on
// fetched rows: COLUMN op LITERAL with op one of = <> < > <= >= Like, the literal a number or a
// text in single quotes ('' for a quote). Like takes % and _ as wildcards and, as the cursor's
// search does, ignores case; the other operators compare numbers numerically and texts byte by
// byte with trailing blanks ignored.
#ifndef MORVENTO_SQL_ROW_CONDITION_H_
#define MORVENTO_SQL_ROW_CONDITION_H_

#include <optional>
#include <string>
#include <string_view>

#include "sql/result_set.h"

namespace morvento::sql {

class RowCondition {
 public:
  // nullopt when the text is not such a condition (or names a column the rows do not have).
  static std::optional<RowCondition> Parse(std::string_view text, const ResultSet& rows);
  // The rows whose column begins with `prefix` (case ignored, as Like does); "%", "_" and "\\"
  // in the prefix are plain characters. nullopt when the rows have no such column.
  static std::optional<RowCondition> BeginsWith(std::string_view column, std::string_view prefix,
                                                const ResultSet& rows);
  bool Matches(const Row& row) const;

 private:
  enum class Op {
    kEqual,
    kNotEqual,
    kLess,
    kGreater,
    kLessEqual,
    kGreaterEqual,
    kLike,
    kBeginsWith
  };
  int column_ = 0;
  bool numeric_ = false;
  Op op_ = Op::kEqual;
  std::string literal_;
};

}  // namespace morvento::sql

#endif  // MORVENTO_SQL_ROW_CONDITION_H_
