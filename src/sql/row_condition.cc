/*
 * Turns a one-column condition text into a column index, an operator and a literal, resolved
 * against the columns of a fetched ResultSet; Matches then tests single rows against it.
 * BeginsWith builds the prefix form directly, without parsing. A condition keeps only a column
 * position, so it must be used on rows with the column layout it was built from.
 */
#include "sql/row_condition.h"

#include <cctype>
#include <cstdlib>

#include "xbase/core/text.h"

namespace morvento::sql {
namespace {

// Wildcard match with backtracking. On '%', it remembers the pattern position and the text
// position. On a mismatch it goes back to just after the last '%' and lets that '%' absorb one
// more text character. Example "ab%d" against "abxd": a and b match, and % is recorded at 2. 'd'
// fails against 'x', so p=3 and t=3. 'd' then matches, and the pattern is used up.
bool LikeMatch(std::string_view text, std::string_view pattern) {
  std::size_t t = 0, p = 0, star = std::string_view::npos, mark = 0;
  auto same = [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
  };
  while (t < text.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '_' || (pattern[p] != '%' && same(pattern[p], text[t])))) {
      ++t;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '%') {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '%') ++p;
  // Trailing '%' may match nothing, so they are skipped once the text is used up. Any other
  // pattern left means no match.
  return p == pattern.size();
}

// tinyint counts as numeric, so logical flags compare as numbers.
bool IsNumericKind(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::kTinyInt:
    case ColumnKind::kSmallInt:
    case ColumnKind::kInteger:
    case ColumnKind::kBigInt:
    case ColumnKind::kDouble:
    case ColumnKind::kNumeric:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<RowCondition> RowCondition::Parse(std::string_view text, const ResultSet& rows) {
  std::string trimmed = xbase::AllTrim(text);
  std::size_t name_end = 0;
  while (
      name_end < trimmed.size() &&
      (std::isalnum(static_cast<unsigned char>(trimmed[name_end])) || trimmed[name_end] == '_')) {
    ++name_end;
  }
  RowCondition condition;
  // The name is the leading run of letters, digits and '_'. An empty name or a column the rows
  // lack gives nullopt.
  condition.column_ = rows.ColumnIndex(std::string_view(trimmed).substr(0, name_end));
  if (name_end == 0 || condition.column_ < 0) return std::nullopt;
  std::string rest = xbase::LTrim(std::string_view(trimmed).substr(name_end));
  // Two-character operators come first, so "<=" is not read as "<" followed by a literal "=...".
  static constexpr std::pair<std::string_view, Op> kOps[] = {
      {"<>", Op::kNotEqual}, {"<=", Op::kLessEqual}, {">=", Op::kGreaterEqual},
      {"=", Op::kEqual},     {"<", Op::kLess},       {">", Op::kGreater}};
  bool matched = false;
  // LIKE is recognised in any case, but only when a space follows. Once it matches, the operator
  // loop is skipped.
  if (xbase::Upper(rest.substr(0, 5)) == "LIKE ") {
    condition.op_ = Op::kLike;
    rest = rest.substr(5);
    matched = true;
  }
  for (const auto& [symbol, op] : kOps) {
    if (matched) break;
    if (rest.starts_with(symbol)) {
      condition.op_ = op;
      rest = rest.substr(symbol.size());
      matched = true;
    }
  }
  if (!matched) return std::nullopt;
  rest = xbase::AllTrim(rest);
  // Outer quotes are stripped and doubled quotes collapsed: 'O''Neil' becomes O'Neil.
  if (rest.size() >= 2 && rest.front() == '\'' && rest.back() == '\'') {
    condition.literal_ =
        xbase::ReplaceAll(std::string_view(rest).substr(1, rest.size() - 2), "''", "'");
  } else if (!rest.empty()) {
    char* end = nullptr;
    std::strtod(rest.c_str(), &end);
    // An unquoted literal must be a number in full, so "12abc" is rejected.
    if (end == nullptr || *end != '\0') return std::nullopt;
    condition.literal_ = rest;
  } else {
    return std::nullopt;
  }
  // Numeric comparison is chosen by the column kind, not the literal: '5' against an integer
  // column compares as the number 5.
  condition.numeric_ =
      condition.op_ != Op::kLike && IsNumericKind(rows.columns[condition.column_].kind);
  return condition;
}

std::optional<RowCondition> RowCondition::BeginsWith(std::string_view column,
                                                     std::string_view prefix,
                                                     const ResultSet& rows) {
  RowCondition condition;
  condition.column_ = rows.ColumnIndex(xbase::AllTrim(column));
  if (condition.column_ < 0) return std::nullopt;
  condition.op_ = Op::kBeginsWith;
  // The prefix is upper-cased once here, and Matches upper-cases each cell. No wildcard handling
  // takes place, so '%' and '_' stay literal.
  condition.literal_ = xbase::Upper(prefix);
  return condition;
}

bool RowCondition::Matches(const Row& row) const {
  const Cell& cell = row[static_cast<std::size_t>(column_)];
  // A NULL cell fails every operator, <> included.
  if (!cell) return false;
  if (op_ == Op::kLike) return LikeMatch(*cell, literal_);
  if (op_ == Op::kBeginsWith) return xbase::Upper(*cell).starts_with(literal_);
  int order = 0;
  if (numeric_) {
    // strtod without an end check reads non-numeric text as 0.
    double left = std::strtod(cell->c_str(), nullptr),
           right = std::strtod(literal_.c_str(), nullptr);
    order = left < right ? -1 : left > right ? 1 : 0;
  } else {
    // Trailing blanks are dropped on both sides, so "abc  " equals "abc". Case still matters here.
    std::string left = xbase::RTrim(*cell), right = xbase::RTrim(literal_);
    order = left.compare(right) < 0 ? -1 : left.compare(right) > 0 ? 1 : 0;
  }
  switch (op_) {
    case Op::kEqual:
      return order == 0;
    case Op::kNotEqual:
      return order != 0;
    case Op::kLess:
      return order < 0;
    case Op::kGreater:
      return order > 0;
    case Op::kLessEqual:
      return order <= 0;
    case Op::kGreaterEqual:
      return order >= 0;
    case Op::kLike:
    case Op::kBeginsWith:
      break;  // answered above, before the comparison
  }
  return false;
}

}  // namespace morvento::sql
