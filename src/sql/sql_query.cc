/*
 * Keeps one table's result set in memory and serves it as a dBase-like cursor made of the fetched
 * rows, a view of row indexes narrowed by the filter and reordered by Sort, and a position in that
 * view. Reads convert the text cells to typed values by column kind. Writes queue column values
 * and send them as UPDATE or INSERT statements keyed on KeyID, then pull the changed row back from
 * the server. Open runs the stored statement with reconnect retries and Close empties the cursor,
 * so ReQuery and OpenStatement set statement_ before opening. InitStru prepares bulk INSERT ... ON
 * DUPLICATE KEY UPDATE texts that CopyRec fills and SendValores sends.
 */
#include "sql/sql_query.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "sql/connection_setup.h"
#include "sql/row_condition.h"
#include "sql/scoped_error_policy.h"
#include "sql/sql_literal.h"
#include "xbase/core/date.h"
#include "xbase/core/number_format.h"
#include "xbase/core/text.h"

namespace morvento::sql {
namespace {

// Only these kinds are cut to the column width on write and compared as strings by Sort.
bool IsText(ColumnKind kind) {
  return kind == ColumnKind::kVarChar || kind == ColumnKind::kWideVarChar ||
         kind == ColumnKind::kChar;
}

xbase::Date ParseIsoDate(std::string_view text) {
  // "YYYY-MM-DD"; the zero date and anything shorter read as the empty date.
  if (text.size() < 10 || text.substr(0, 4) == "0000") return xbase::Date();
  // Year, month and day are read with atoi from positions 0-3, 5-6 and 8-9, so the separators are
  // never checked.
  return xbase::Date::FromCivil(std::atoi(std::string(text.substr(0, 4)).c_str()),
                                std::atoi(std::string(text.substr(5, 2)).c_str()),
                                std::atoi(std::string(text.substr(8, 2)).c_str()));
}

// A fetched cell written back in the form the server sends it.
Cell CellOf(const xbase::Value& value) {
  // A logical becomes "1"/"0" and an empty date becomes SQL NULL, the forms ConvertCell reads
  // back.
  switch (value.type()) {
    case xbase::Value::Type::kNil:
      return std::nullopt;
    case xbase::Value::Type::kCharacter:
      return value.text();
    case xbase::Value::Type::kLogical:
      return std::string(value.logical() ? "1" : "0");
    case xbase::Value::Type::kNumeric:
      return NumberText(value);
    case xbase::Value::Type::kDate:
      if (value.date().empty()) return std::nullopt;
      return xbase::IsoDate(value.date());
    default:
      return std::nullopt;
  }
}

}  // namespace

// Both table_ and table_name_ receive the table text.
SqlQuery::SqlQuery(SqlDataSource& data_source, const Catalogue& catalogue, std::string table,
                   std::string name)
    : data_source_(data_source),
      catalogue_(catalogue),
      table_(table),
      table_name_(std::move(table)),
      dataset_name_(std::move(name)) {}

// Passes the part after the last underscore, trimmed and upper-cased, to the hook, so "emp_cli"
// gives "CLI". It always returns 1.
int SqlQuery::Select() {
  if (select_hook_) {
    std::size_t underscore = table_.rfind('_');
    select_hook_(xbase::Upper(
        xbase::AllTrim(underscore == std::string::npos ? table_ : table_.substr(underscore + 1))));
  }
  return 1;
}

// Maps a text cell to a typed value by column kind. A NULL cell gives false, blanks of the column
// width, the empty date, zero carrying the column's width and decimals, or nil for integers and
// doubles.
xbase::Value ConvertCell(const ColumnInfo& column, const Cell& cell) {
  const bool null = !cell;
  switch (column.kind) {
    case ColumnKind::kTinyInt:
      // The result is true only when the text parses to exactly 1; any other number, or NULL, is
      // false.
      return !null && std::atoi(cell->c_str()) == 1;
    case ColumnKind::kVarChar:
    case ColumnKind::kWideVarChar:
      // Text is trimmed and then padded to the column width, so "ab " in a varchar(5) reads as
      // "ab" followed by three blanks.
      return xbase::PadRight(null ? "" : xbase::AllTrim(*cell),
                             static_cast<std::size_t>(column.width));
    case ColumnKind::kDate:
      return null ? xbase::Date() : ParseIsoDate(*cell);
    case ColumnKind::kNumeric:
      return xbase::Numeric{null ? 0.0 : xbase::ParseDecimal(*cell),
                            static_cast<std::int16_t>(column.width),
                            static_cast<std::int16_t>(column.decimals)};
    case ColumnKind::kSmallInt:
    case ColumnKind::kInteger:
    case ColumnKind::kBigInt:
    case ColumnKind::kDouble:
      if (null) return {};
      return std::strtod(cell->c_str(), nullptr);
    default:
      // Other kinds come back as their raw text.
      return null ? xbase::Value() : xbase::Value(*cell);
  }
}

xbase::Value SqlQuery::FieldGet(int position) const {
  // Positions are 1-based and an out-of-range position gives nil. With no current row an empty
  // cell is converted, so the column's empty value is returned.
  if (position < 1 || static_cast<std::size_t>(position) > result_.columns.size()) return {};
  const Row* row = CurrentRow();
  const std::size_t index = static_cast<std::size_t>(position - 1);
  return ConvertCell(result_.columns[index], row != nullptr ? (*row)[index] : Cell());
}

void SqlQuery::FieldPut(int position, const xbase::Value& value) {
  Row* row = CurrentRow();
  if (row == nullptr || position < 1 || static_cast<std::size_t>(position) > row->size()) return;
  const ColumnInfo& column = result_.columns[static_cast<std::size_t>(position - 1)];
  xbase::Value stored = value;
  // The change reaches only the cached row, not the server: a logical is stored as 1/0, text
  // longer than a text column is cut to its width, and an empty date becomes NULL.
  if (value.is_logical()) stored = value.logical() ? 1 : 0;
  if (value.is_character() && IsText(column.kind) &&
      value.text().size() > static_cast<std::size_t>(column.width)) {
    stored = value.text().substr(0, static_cast<std::size_t>(column.width));
  }
  if (value.is_date() && value.date().empty()) stored = xbase::Value();
  (*row)[static_cast<std::size_t>(position - 1)] = CellOf(stored);
}

// A check of ColumnIndex below zero marks an unknown name, which makes FieldPos 0, and FieldGet
// treats 0 as out of range.
int SqlQuery::FieldPos(std::string_view name) const { return result_.ColumnIndex(name) + 1; }

xbase::Value SqlQuery::Field(std::string_view name) const {
  // Calculated fields are checked first by upper-cased name, so they hide a real column of the
  // same name.
  for (std::size_t i = 0; i < calc_names_.size(); ++i) {
    if (calc_names_[i] == xbase::Upper(name)) return calc_values_[i]();
  }
  return FieldGet(FieldPos(name));
}

void SqlQuery::AddCalcField(const std::string& name, std::function<xbase::Value()> compute) {
  calc_names_.push_back(xbase::Upper(name));
  calc_values_.push_back(std::move(compute));
}

// With no tag the current tag name comes back unchanged, and an unknown tag keeps the old tag and
// order. A known tag stores its key expression in tags_ for Seek and Sort.
std::string SqlQuery::OrdSetFocus(std::optional<std::string_view> tag, bool sort) {
  if (!tag) return tag_name_;
  if (auto match = catalogue_.FindTag(table_, *tag)) {
    tags_ = match->key_expression;
    tag_name_ = std::string(*tag);
    if (sort) Sort(tags_);
  }
  return tag_name_;
}

bool SqlQuery::Locate(std::string_view condition, bool continue_search) {
  found_ = false;
  if (!open_) return false;
  // A condition that does not parse fails without moving the cursor, and a search with no match
  // leaves the cursor at the end of the view.
  std::optional<RowCondition> parsed = RowCondition::Parse(condition, result_);
  if (!parsed) return false;
  // A continued search starts after the current row, so repeated calls step through successive
  // matches.
  std::size_t start = continue_search ? position_ + 1 : 0;
  for (std::size_t i = start; i < view_.size(); ++i) {
    if (parsed->Matches(result_.rows[view_[i]])) {
      position_ = i;
      found_ = true;
      return true;
    }
  }
  position_ = view_.size();
  return false;
}

bool SqlQuery::Seek(const xbase::Value& key) {
  // The first row whose key column begins with the value, as "KEY Like 'value%'" finds it, but
  // with "%", "_", quotes and backslashes of the value taken as plain characters. A
  // comma-separated key (tables in MySQL) is searched on its first column; a dBase expression
  // key names no column and finds nothing.
  found_ = false;
  // A tags_ of "CODE,NAME" gives column "CODE"; a key with no comma is used whole.
  std::string column = tags_.substr(0, tags_.find(','));
  // A non-text key is searched as its TransValue text, so the number 42 looks for "42".
  std::string text = key.is_character() ? key.text() : TransValue(key);
  std::optional<RowCondition> condition = RowCondition::BeginsWith(column, text, result_);
  // The position goes past the end before searching, so a failed Seek leaves the cursor at Eof.
  position_ = view_.size();
  if (!open_ || !condition) return false;
  for (std::size_t i = 0; i < view_.size(); ++i) {
    if (condition->Matches(result_.rows[view_[i]])) {
      position_ = i;
      found_ = true;
      break;
    }
  }
  return found_;
}

void SqlQuery::Skip(int count) {
  if (Eof()) return;
  if (count > 0) {
    // Forward moves stop at the view size; backward moves clamp at the first row.
    position_ = std::min(view_.size(), position_ + static_cast<std::size_t>(count));
  } else if (static_cast<std::size_t>(-count) > position_) {
    position_ = 0;  // past the first row: stays on it, no error
  } else {
    position_ -= static_cast<std::size_t>(-count);
  }
}

void SqlQuery::GoTop() {
  if (open_) position_ = 0;
}

bool SqlQuery::ReQuery(std::string_view columns, std::string_view condition, std::string_view extra,
                       const xbase::ValueArray& values) {
  Close();
  // Columns "KeyId,Name", condition "Code=?" and value 7 give "Select KeyId,Name from T where
  // Code=7". A condition starting with "Order by" is appended without "where".
  std::string text = "Select " + std::string(columns) + " from " + table_name_;
  if (!extra.empty()) text += " " + std::string(extra);
  if (!condition.empty()) {
    text += condition.starts_with("Order by") ? " " : " where ";
    text += condition;
  }
  statement_ = values.empty() ? text : BindParameters(text, values);
  Open();
  found_ = !Eof();
  return open_;
}

bool SqlQuery::RunStatement() {
  // A query that throws SqlError leaves open_ as it was, which is how Open sees the dataset still
  // closed. On success the filter is cleared and the view covers every fetched row.
  result_ = data_source_.Query(statement_);
  open_ = true;
  filter_.clear();
  RebuildView();
  position_ = 0;
  return true;
}

// The retry reads oddly and is kept as the business system has it: a lost server is repaired
// once and its second failure swallowed, while any other error is simply tried again and, on a
// second failure, raised; a dataset still closed after that gets one more reconnect. Tidying
// it would change which statements reach the server, and in which order, after a failure.
bool SqlQuery::Open() {
  // With no statement stored, nothing is sent.
  if (statement_.empty()) return false;
  try {
    RunStatement();
  } catch (const SqlError& error) {
    if (error.IsServerGone()) {
      if (Reconectar()) {
        try {
          RunStatement();
        } catch (const SqlError&) {
        }
      }
    } else {
      RunStatement();
    }
  }
  if (!open_ && Reconectar()) {
    try {
      RunStatement();
    } catch (const SqlError&) {
    }
  }
  return open_;
}

bool SqlQuery::OpenStatement(std::string statement) {
  // Closing first means a failed open leaves an empty, closed cursor instead of the previous rows.
  Close();
  statement_ = std::move(statement);
  Open();
  found_ = !Eof();
  return open_;
}

std::unique_ptr<SqlQuery> SqlQuery::GetRecord() {
  // Returns a separate dataset holding only the current row, re-read by KeyID. With no current key
  // it asks for KeyID=0.
  auto record = std::make_unique<SqlQuery>(data_source_, catalogue_, table_, dataset_name_);
  std::optional<std::int64_t> key = CurrentKeyId();
  record->OpenStatement("Select * from " + table_name_ +
                        " where KeyID=" + std::to_string(key.value_or(0)));
  return record;
}

// A server that cannot be reached again ends the run when the connection aborts on errors:
// RunAborted unwinds to the request cycle, which closes every table on the way out.
bool SqlQuery::Reconectar() {
  // Returns true only when the connection is back. A refusal without abort_on_errors, or any other
  // outcome, gives false.
  const Reconnection result = Reconnect(data_source_);
  if (result == Reconnection::kRefused && data_source_.abort_on_errors) {
    throw RunAborted(std::string(kServerLostText));
  }
  return result == Reconnection::kBack;
}

bool SqlQuery::Refresh() {
  // Re-runs the stored statement, so the filter, the sort order and the position are all lost.
  Close();
  return Open();
}

void SqlQuery::Close() {
  open_ = false;
  // The statement text survives Close, so Refresh and Open can run it again.
  result_ = ResultSet();
  view_.clear();
  position_ = 0;
}

void SqlQuery::RebuildView() {
  view_.clear();
  std::optional<RowCondition> condition;
  // A filter that does not parse gives an empty view, not an unfiltered one.
  if (!filter_.empty()) condition = RowCondition::Parse(filter_, result_);
  for (std::size_t i = 0; i < result_.rows.size(); ++i) {
    if (filter_.empty() || (condition && condition->Matches(result_.rows[i]))) view_.push_back(i);
  }
}

std::string SqlQuery::SetFilter(std::string_view condition) {
  std::string previous = filter_;
  filter_ = std::string(condition);
  RebuildView();
  // Returns the old filter so a caller can restore it; the cursor starts on the first row of the
  // new view.
  position_ = 0;
  return previous;
}

void SqlQuery::Sort(std::string_view order) {
  struct Key {
    int column;
    bool descending;
    bool numeric;
  };
  std::vector<Key> keys;
  std::size_t start = 0;
  // "NAME, CODE DESC" becomes NAME ascending then CODE descending. A part that names no column
  // leaves the view untouched.
  while (start <= order.size()) {
    std::size_t comma = order.find(',', start);
    std::string part = xbase::AllTrim(order.substr(start, comma - start));
    bool descending = xbase::Upper(part).ends_with(" DESC");
    std::string name = part.substr(0, part.find(' '));
    int column = result_.ColumnIndex(name);
    if (column < 0) return;  // not a column list (a dBase expression key): order unchanged
    ColumnKind kind = result_.columns[static_cast<std::size_t>(column)].kind;
    keys.push_back({column, descending,
                    !IsText(kind) && kind != ColumnKind::kDate && kind != ColumnKind::kLongText});
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // stable_sort keeps the fetch order among rows whose keys tie.
  std::stable_sort(view_.begin(), view_.end(), [&](std::size_t a, std::size_t b) {
    for (const Key& key : keys) {
      const Cell& x = result_.rows[a][static_cast<std::size_t>(key.column)];
      const Cell& y = result_.rows[b][static_cast<std::size_t>(key.column)];
      int order_of = 0;
      if (!x || !y) {
        // A NULL sorts before any value in ascending order and after it in descending order.
        order_of = x ? 1 : y ? -1 : 0;
      } else if (key.numeric) {
        double l = std::strtod(x->c_str(), nullptr), r = std::strtod(y->c_str(), nullptr);
        order_of = l < r ? -1 : l > r ? 1 : 0;
      } else {
        // Text compares byte by byte, with no case folding.
        order_of = x->compare(*y) < 0 ? -1 : x->compare(*y) > 0 ? 1 : 0;
      }
      if (order_of != 0) return key.descending ? order_of > 0 : order_of < 0;
    }
    return false;
  });
  position_ = 0;
}

// view_ maps positions to indexes in result_.rows, so the same row stays reachable while filters
// and sorts reorder the view.
Row* SqlQuery::CurrentRow() { return Eof() ? nullptr : &result_.rows[view_[position_]]; }
const Row* SqlQuery::CurrentRow() const {
  return Eof() ? nullptr : &result_.rows[view_[position_]];
}

// Reads the current row's KeyId as a 64-bit integer. A missing column, no current row, or a NULL
// key gives no value.
std::optional<std::int64_t> SqlQuery::CurrentKeyId() const {
  int column = result_.ColumnIndex("KeyId");
  const Row* row = CurrentRow();
  if (column < 0 || row == nullptr || !(*row)[static_cast<std::size_t>(column)]) {
    return std::nullopt;
  }
  return std::strtoll((*row)[static_cast<std::size_t>(column)]->c_str(), nullptr, 10);
}

// A table with KeyId reports that key as its record number; otherwise the 1-based view position is
// used.
std::optional<std::int64_t> SqlQuery::RecNo() const {
  if (!open_) return std::nullopt;
  if (result_.ColumnIndex("KeyId") >= 0) return CurrentKeyId();
  return static_cast<std::int64_t>(position_) + 1;
}

void SqlQuery::GoTo(std::int64_t key_id) {
  // Works through Locate, so a missing key leaves the cursor at the end of the view, and a dataset
  // without KeyID does not move.
  if (result_.ColumnIndex("KeyID") >= 0) Locate("KeyID=" + std::to_string(key_id));
}

// Starts an edit of the current row by dropping queued values, unless an AppendBlank is in
// progress.
bool SqlQuery::BlockREc() {
  if (!append_blank_) pending_.clear();
  return true;
}

// The next UnLock inserts a new row before updating; values queued earlier are dropped.
bool SqlQuery::AppendBlank() {
  append_blank_ = true;
  pending_.clear();
  return true;
}

// Queues a column value for the next UnLock or UnLockLote without touching the cached row. Text
// for a known text column is cut to its width, and an empty date is sent as NULL.
void SqlQuery::Replace(std::string_view field, const xbase::Value& value) {
  xbase::Value stored = value;
  int column = result_.ColumnIndex(field);
  if (column >= 0 && value.is_character()) {
    const ColumnInfo& info = result_.columns[static_cast<std::size_t>(column)];
    if (IsText(info.kind) && value.text().size() > static_cast<std::size_t>(info.width)) {
      stored = value.text().substr(0, static_cast<std::size_t>(info.width));
    }
  }
  if (value.is_date() && value.date().empty()) stored = xbase::Value();
  pending_.emplace_back(std::string(field), std::move(stored));
}

bool SqlQuery::InsertEmptyRow() {
  // Inserts a row of server defaults and takes its key from Last_Insert_Id; UnLock then uses that
  // key as the UPDATE target.
  if (!data_source_.Execute("Insert into " + table_name_ + " () values ()")) return false;
  std::optional<Cell> key = data_source_.QueryValue("Select Last_Insert_Id()");
  if (!key || !*key) return false;
  key_id_update_ = std::strtoll((*key)->c_str(), nullptr, 10);
  // The new row joins the cursor as the server filled it (KeyId and column defaults).
  ResultSet fresh = data_source_.Query("Select * from " + table_name_ +
                                       " where KeyID=" + std::to_string(key_id_update_));
  // A closed dataset still gets the row inserted and reports success; only the cursor is left as
  // it was.
  if (!open_ || fresh.rows.empty()) return true;
  // The dataset may select fewer columns, or in another order: the row is matched by name.
  Row row(result_.columns.size());
  for (std::size_t c = 0; c < result_.columns.size(); ++c) {
    int source = fresh.ColumnIndex(result_.columns[c].name);
    if (source >= 0) row[c] = fresh.rows.front()[static_cast<std::size_t>(source)];
  }
  result_.rows.push_back(std::move(row));
  view_.push_back(result_.rows.size() - 1);
  position_ = view_.size() - 1;
  return true;
}

// Sends the queued values as one UPDATE on the key and re-reads the row into the cursor. For
// example, NAME "ab" and QTY 3 on key 42 give "Update T set NAME='ab',QTY=3 where KeyID=42". It
// returns true only when that UPDATE ran.
bool SqlQuery::UnLock() {
  bool updated = false;
  bool posted = true;
  try {
    if (append_blank_) posted = InsertEmptyRow();
    // A new row is addressed by the key the server gave it, whatever the cursor shows.
    std::optional<std::int64_t> key =
        append_blank_ ? std::optional<std::int64_t>(key_id_update_) : CurrentKeyId();
    if (posted && !pending_.empty() && key && *key != 0) {
      std::string text = "Update " + table_name_ + " set ";
      for (std::size_t i = 0; i < pending_.size(); ++i) {
        if (i > 0) text += ",";
        text += pending_[i].first + "=" + TransValue(pending_[i].second);
      }
      text += " where KeyID=" + std::to_string(*key);
      if (data_source_.Execute(text)) {
        // RefreshCurrent re-reads the row at the cursor; after an insert into an open dataset,
        // that is the row InsertEmptyRow placed there.
        RefreshCurrent();
        updated = true;
      }
    }
  } catch (const SqlError&) {
    updated = false;  // the row in the cursor keeps its old values
  }
  // Cleared on every path, so the next UnLock edits the current row unless AppendBlank is called
  // again.
  append_blank_ = false;
  return updated;
}

// Copies the server's values into the cached row, matching columns by name. Cached columns absent
// from the server row keep their text.
bool SqlQuery::RefreshCurrent() {
  std::optional<std::int64_t> key = CurrentKeyId();
  Row* row = CurrentRow();
  if (!key || row == nullptr) return false;
  ResultSet fresh =
      data_source_.Query("Select * from " + table_name_ + " where KeyID=" + std::to_string(*key));
  if (fresh.rows.empty()) return false;
  for (std::size_t c = 0; c < result_.columns.size(); ++c) {
    int source = fresh.ColumnIndex(result_.columns[c].name);
    if (source >= 0) (*row)[c] = fresh.rows.front()[static_cast<std::size_t>(source)];
  }
  return true;
}

// Builds one INSERT with fields_only_ as the column list and the queued values, in queue order, as
// literals, so the two must line up in count and order.
bool SqlQuery::UnLockLote(bool fetch_back) {
  bool sent = false;
  if (!pending_.empty()) {
    std::string names, literals;
    for (std::size_t i = 0; i < fields_only_.size(); ++i) names += (i ? "," : "") + fields_only_[i];
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      literals += (i ? "," : "") + TransValue(pending_[i].second);
    }
    sent = data_source_.Execute("Insert into " + table_name_ + " (" + names + ")" + " values (" +
                                literals + ")");
    if (sent && fetch_back) {
      Refresh();
      std::optional<Cell> key = data_source_.QueryValue("Select Last_Insert_Id()");
      std::size_t remembered = position_;
      // Refresh put the cursor on the first row. If the new key is not found, the cursor goes back
      // there instead of staying at the end of the view.
      if (key && *key && !Locate("KeyID=" + **key)) position_ = remembered;
    }
  }
  append_blank_ = false;
  return sent;
}

bool SqlQuery::Delete() {
  std::optional<std::int64_t> key = CurrentKeyId();
  if (!key) return false;
  if (!data_source_.Execute("Delete from " + table_name_ +
                            " where KeyID=" + std::to_string(*key))) {
    return false;
  }
  // Only the view entry is removed; the row stays in result_.rows, and the cursor steps back one
  // row unless it is already at 0.
  view_.erase(view_.begin() + static_cast<std::ptrdiff_t>(position_));
  if (position_ > 0) --position_;
  return true;
}

// Fetches the second member of each pair as a column of the current row in one SELECT. Each
// converted value is then passed to assign under the pair's first member.
void SqlQuery::GetValues(const ValuePairs& pairs, const AssignVariable& assign) {
  std::optional<std::int64_t> key = CurrentKeyId();
  if (!key || pairs.empty()) return;
  std::string columns;
  for (std::size_t i = 0; i < pairs.size(); ++i) columns += (i ? "," : "") + pairs[i].second;
  // The key goes out as a quoted text right-aligned in ten characters (KeyID="        42"),
  // the business system's own form, which the server converts back to the number. Kept so
  // that the statements sent are the same as that system's.
  char quoted_key[16];
  std::snprintf(quoted_key, sizeof quoted_key, "%10lld", static_cast<long long>(*key));
  ResultSet fetched = data_source_.Query("Select " + columns + " From " + table_ +
                                         " Where KeyID=\"" + quoted_key + "\"");
  if (fetched.rows.empty()) return;
  // Values pair up by position, stopping at the shorter of the pair list and the result columns.
  for (std::size_t i = 0; i < pairs.size() && i < fetched.columns.size(); ++i) {
    assign(pairs[i].first, ConvertCell(fetched.columns[i], fetched.rows.front()[i]));
  }
}

// Builds a DBF-style field list from SHOW COLUMNS: varchar gives C, decimal gives N, date gives D
// 8, text gives M 10 and tinyint gives L 1. Columns whose names start with KEYID are skipped.
std::vector<FieldDescription> SqlQuery::DBStruct() {
  std::vector<FieldDescription> structure;
  for (const Row& row : data_source_.QueryArray("Show Columns from " + table_name_)) {
    if (row.size() < 2 || !row[0] || !row[1]) continue;
    std::string name = xbase::Upper(*row[0]);
    if (name.starts_with("KEYID")) continue;
    const std::string& type = *row[1];
    FieldDescription field{name, 'C', 0, 0};
    std::size_t open = type.find('(');
    // The number after "(" is the width, so "varchar(30)" gives 30 and "decimal(12,2)" gives 12
    // with scale 2.
    int first = open == std::string::npos ? 0 : std::atoi(type.c_str() + open + 1);
    if (type.starts_with("varchar")) {
      field = {name, 'C', first, 0};
    } else if (type.starts_with("decimal")) {
      // Only the first digit of the scale is read ("decimal(14,12)" gives 1), as the business
      // system reads it: the DBF structures made from this description must match its own.
      std::size_t comma = type.find(',');
      field = {name, 'N', first, comma == std::string::npos ? 0 : type[comma + 1] - '0'};
    } else if (type.starts_with("date")) {
      field = {name, 'D', 8, 0};
    } else if (type.starts_with("text")) {
      field = {name, 'M', 10, 0};
    } else if (type.starts_with("tinyint")) {
      field = {name, 'L', 1, 0};
    } else {
      continue;  // integers, datetimes and blobs have no DBF counterpart
    }
    structure.push_back(field);
  }
  return structure;
}

// True when SHOW COLUMNS finds a column with that exact name.
bool SqlQuery::ValidField(std::string_view field) {
  return !data_source_
              .QueryArray("Show Columns from " + table_name_ + " where field=\"" +
                          std::string(field) + "\"")
              .empty();
}

bool SqlQuery::Zap() { return data_source_.Execute("Truncate table " + table_name_); }
// UNLOCK TABLES releases every table locked by the connection, not just this one.
bool SqlQuery::LockSql() { return data_source_.Execute("Lock Tables " + table_name_ + " Write"); }
bool SqlQuery::UnLockSql() { return data_source_.Execute("UnLock Tables"); }

bool SqlQuery::AddUniqueTag(const std::string& name, const std::vector<std::string>& columns) {
  // The probes below answer by failing (a missing index, duplicate keys); the run's policy
  // comes back however this returns.
  const ScopedErrorPolicy quiet = ScopedErrorPolicy::Silent(data_source_);
  std::string list;
  for (std::size_t i = 0; i < columns.size(); ++i) list += (i ? "," : "") + columns[i];
  bool result = true;
  ResultSet index =
      data_source_.Query("show index from " + table_name_ + " where Key_name='" + name + "'");
  int non_unique = index.ColumnIndex("Non_unique");
  if (!index.rows.empty()) {
    // An existing unique index with this name is kept and the call returns false. A non-unique one
    // is dropped and rebuilt as unique.
    if (non_unique >= 0 && index.rows.front()[non_unique].value_or("1") == "0") {
      result = false;
    } else {
      data_source_.Execute("DROP INDEX " + name + " ON " + table_name_);
    }
  }
  if (result && !data_source_.Execute("ALTER TABLE " + table_name_ + " ADD UNIQUE INDEX " + name +
                                      " (" + list + ")")) {
    // Duplicate keys: rebuild keeping the first row of each key; the old rows stay in old_T.
    const std::string temp = "temp_" + table_name_, old = "old_" + table_name_;
    // Each step runs even when an earlier one fails, and the call returns true after a rebuild.
    data_source_.Execute("DROP TABLE " + temp);
    data_source_.Execute("CREATE TABLE " + temp + " LIKE " + table_name_);
    data_source_.Execute("ALTER TABLE " + temp + " ADD UNIQUE INDEX " + name + " (" + list + ")");
    data_source_.Execute("INSERT IGNORE INTO " + temp + " SELECT * FROM " + table_name_);
    data_source_.Execute("DROP TABLE " + old);
    data_source_.Execute("RENAME TABLE " + table_name_ + " TO " + old + ", " + temp + " TO " +
                         table_name_);
  }
  return result;
}

// Turns the tag into a unique index unless it already is one. It then prepares the column list and
// the ON DUPLICATE KEY UPDATE clause that CopyRec and SendValores use.
bool SqlQuery::InitStru(const std::vector<FieldDescription>& structure, const std::string& tag,
                        const std::string& condition, const std::vector<std::string>& key_columns) {
  bool result = true;
  if (!tag.empty()) {
    const ScopedErrorPolicy quiet = ScopedErrorPolicy::Silent(data_source_);
    ResultSet index =
        data_source_.Query("show index from " + table_name_ + " where Key_name='" + tag + "'");
    int non_unique = index.ColumnIndex("Non_unique");
    int column_name = index.ColumnIndex("Column_name");
    bool unique = !index.rows.empty() && non_unique >= 0 &&
                  index.rows.front()[static_cast<std::size_t>(non_unique)].value_or("1") == "0";
    if (!unique) {
      std::string columns;
      if (index.rows.empty()) {
        // With no index of that name, the column is the dataset name's first letter followed by
        // "UCod", so dataset "Items" gives "IUCod".
        columns = dataset_name_.substr(0, 1) + "UCod";
      } else {
        for (const Row& row : index.rows) {
          if (column_name < 0) break;
          columns += (columns.empty() ? "" : ",") +
                     row[static_cast<std::size_t>(column_name)].value_or("");
        }
        // The rebuilt unique index uses the old index's columns, in SHOW INDEX row order.
        result = data_source_.Execute("DROP INDEX " + tag + " ON " + table_name_);
      }
      result = result && data_source_.Execute("ALTER TABLE " + table_name_ + " ADD UNIQUE INDEX " +
                                              tag + " (" + columns + ")");
    }
  }
  auto is_key = [&](const std::string& name) {
    for (const std::string& key : key_columns) {
      if (xbase::Upper(key) == xbase::Upper(name)) return true;
    }
    return false;
  };
  copy_columns_.clear();
  for (const FieldDescription& field : structure) {
    if (!is_key(field.name)) copy_columns_.push_back(field.name);
  }
  // Key columns come after all other structure columns, in the order given.
  copy_columns_.insert(copy_columns_.end(), key_columns.begin(), key_columns.end());
  field_copy_rec_ = "(";
  field_valid_.clear();
  for (std::size_t i = 0; i < copy_columns_.size(); ++i) {
    const std::string& column = copy_columns_[i];
    field_copy_rec_ += (i ? "," : "") + column;
    std::string value = "VALUES(" + column + ")";
    // With a condition a column changes only when the condition holds, as in
    // QTY=If(cond,VALUES(QTY),QTY); without one it is QTY=VALUES(QTY).
    if (!condition.empty()) value = "If(" + condition + "," + value + "," + column + ")";
    field_valid_ += (i ? ", " : "") + column + "=" + value;
  }
  field_copy_rec_ += ")";
  // Clearing the queued rows ties each batch to the current column list.
  field_values_.clear();
  return result;
}

// Appends one parenthesized row of TransValue literals, asking field_of_record for each column in
// copy_columns_ order. InitStru must have run first.
void SqlQuery::CopyRec(const std::function<xbase::Value(std::string_view)>& field_of_record) {
  if (!field_values_.empty()) field_values_ += ",";
  field_values_ += "(";
  for (std::size_t i = 0; i < copy_columns_.size(); ++i) {
    field_values_ += (i ? "," : "") + TransValue(field_of_record(copy_columns_[i]));
  }
  field_values_ += ")";
}

bool SqlQuery::SendValores() {
  // Returns false when no rows are queued. Otherwise all queued rows go out in one statement and
  // are cleared whether or not it succeeds.
  if (field_values_.empty()) return false;
  bool sent =
      data_source_.Execute("Insert into " + table_name_ + " " + field_copy_rec_ + " VALUES " +
                           field_values_ + " On Duplicate key UPDATE " + field_valid_);
  field_values_.clear();
  return sent;
}

}  // namespace morvento::sql
