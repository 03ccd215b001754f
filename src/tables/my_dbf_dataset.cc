#include <cstdint>

#include "tables/my_dbf_dataset.h"

#include "sql/scoped_error_policy.h"
#include "sql/sql_error.h"
#include "sql/sql_literal.h"
#include "tables/fixed_texts.h"
#include "tables/operator_question.h"
#include "tables/table_opener.h"
#include "xbase/area/area_relation.h"
#include "xbase/area/index_on_request.h"
#include "xbase/area/keep_selection.h"
#include "xbase/core/date.h"
#include "xbase/core/number_format.h"
#include "xbase/core/runtime_error.h"
#include "xbase/core/text.h"
#include "xbase/dbf/table_error.h"

namespace morvento::tables {

namespace {

// Open: one first try and ten more after the operator's Retry.
constexpr int kOpenAttempts = 11;
// A valid alias: letters A-Z only, at most ten of them; a taken one gets a number behind a
// shorter base, tried up to this many times.
constexpr std::size_t kAliasLength = 10;
constexpr int kAliasTries = 251;

constexpr std::string_view kFieldNotFound = "Message or field name not found";
constexpr std::string_view kFieldSubsystem = "BASE";
constexpr int kFieldReadSubcode = 1004;
constexpr int kFieldWriteSubcode = 1005;

// "Error al grabar el campo F de ALIAS", the start of every failed field write's log line.
std::string FieldWriteLine(std::string_view field, std::string_view alias) {
  return std::string(kLogFieldWriteBefore) + std::string(field) + std::string(kLogFieldWriteTable) +
         std::string(alias);
}

std::string DoubleEach(std::string_view text, char c) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char ch : text) {
    out += ch;
    if (ch == c) out += ch;
  }
  return out;
}

std::string Capitalised(std::string_view name) {
  std::string out;
  std::size_t start = 0;
  while (start < name.size()) {
    std::size_t end = name.find(' ', start);
    if (end == std::string_view::npos) end = name.size();
    std::string word = xbase::Lower(name.substr(start, end - start));
    if (!word.empty()) {
      if (word.size() > 2) word[0] = xbase::Upper(word.substr(0, 1))[0];
      if (!out.empty()) out += ' ';
      out += word;
    }
    start = end + 1;
  }
  return out;
}

// An xBase literal for a "?" mark of a condition. A text is delimited by whichever of ", '
// and [] it does not contain itself.
std::string DbfLiteral(const xbase::Value& value) {
  if (value.is_character()) {
    const std::string& text = value.text();
    if (text.find('"') == std::string::npos) return "\"" + text + "\"";
    if (text.find('\'') == std::string::npos) return "'" + text + "'";
    return "[" + text + "]";
  }
  if (value.is_numeric()) return sql::NumberText(value);
  if (value.is_logical()) return value.logical() ? ".T." : ".F.";
  if (value.is_date()) return "STOD(\"" + xbase::Dtos(value.date()) + "\")";
  return "NIL";
}

std::string BindMarks(std::string_view condition, const xbase::ValueArray& values) {
  std::string out;
  std::size_t next = 0;
  for (char c : condition) {
    if (c == '?' && next < values.size()) {
      out += DbfLiteral(values[next++]);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// Selects the dataset's area for one operation and the area current before afterwards.
class MyDbfDataSet::InArea {
 public:
  explicit InArea(const MyDbfDataSet& dataset)
      : keep_(dataset.run_.areas()), area_(dataset.Area()) {
    dataset.run_.areas().Select(area_.number());
  }
  xbase::WorkArea& area() { return area_; }

 private:
  const xbase::KeepSelection keep_;
  xbase::WorkArea& area_;
};

std::string MirrorLiteral(int width, int decimals, const xbase::Value& value) {
  if (value.is_nil()) return "NULL";
  if (value.is_numeric()) return "'" + xbase::FormatNumber(value.number(), width, decimals) + "'";
  if (value.is_logical()) return value.logical() ? "'1'" : "'0'";
  if (value.is_date()) return "'" + xbase::IsoDate(value.date()) + "'";
  // Texts and memos both read as character values.
  if (value.is_character()) return "'" + DoubleEach(DoubleEach(value.text(), '\\'), '\'') + "'";
  return "NULL";
}

MyDbfDataSet::MyDbfDataSet(RunContext& run, DbfDatasetSettings settings)
    : run_(run), settings_(std::move(settings)) {}

MyDbfDataSet::~MyDbfDataSet() = default;

xbase::WorkArea& MyDbfDataSet::Area() const {
  xbase::WorkArea* area = run_.areas().Find(settings_.alias);
  if (!open_ || area == nullptr) {
    throw xbase::TableError("Work area not in use", settings_.alias, xbase::kTableNotOpen);
  }
  return *area;
}

std::string MyDbfDataSet::ValidAlias() const {
  std::string base;
  for (char c : xbase::Upper(settings_.name)) {
    if (c >= 'A' && c <= 'Z') base += c;
  }
  if (base.size() > kAliasLength) base.resize(kAliasLength);
  std::string alias = base;
  for (int n = 1; n <= kAliasTries && run_.areas().IsOpen(alias); ++n) {
    const std::string number = std::to_string(n);
    alias = base.substr(0, kAliasLength - number.size()) + number;
  }
  return alias;
}

bool MyDbfDataSet::TryOpenOnce() {
  // A name without an extension is a ".DBF" file, as the engine's USE takes it.
  std::string file = settings_.folder + settings_.name;
  if (settings_.name.find('.') == std::string::npos) file += ".DBF";
  const std::string path = run_.Resolve(file);
  run_.areas().Use(path, settings_.alias,
                   settings_.shared ? xbase::ShareMode::kShared : xbase::ShareMode::kExclusive);
  xbase::WorkArea* area = run_.areas().Find(settings_.alias);
  if (area == nullptr) return false;
  if (area->OrdCount() > 0) area->OrdSetFocus(1);
  return true;
}

// Open: a refused open (another workstation holds the table exclusively) asks the operator to
// retry or cancel; the run's batch policy answers. A missing file raises the engine's error.
bool MyDbfDataSet::Open() {
  if (settings_.name.empty()) {
    run_.Log(kLogNameNotAssigned);
    return false;
  }
  if (IsOpen()) {
    run_.Log(settings_.name + std::string(kLogAlreadyOpen));
    return true;
  }
  if (settings_.alias.empty() || settings_.alias == settings_.name) settings_.alias = ValidAlias();
  RetryCancelQuestion question(run_, std::string(kOpenErrorTitle),
                               std::string(kOpenErrorBefore) + settings_.folder + settings_.name +
                                   std::string(kOpenErrorAfter));
  bool opened = false;
  for (int attempt = 1; attempt <= kOpenAttempts && !opened; ++attempt) {
    opened = TryOpenOnce();
    if (!opened && question.Ask() == OperatorAnswer::kCancel) break;
  }
  if (!opened) {
    if (run_.areas().net_error()) {
      run_.Log(settings_.name + " " +
               std::string(settings_.shared ? kLogInUse : kLogInExclusiveUse));
    }
    return false;
  }
  open_ = true;
  if (fields_.empty()) fields_ = DBStruct();
  Area().GoTop();
  return true;
}

bool MyDbfDataSet::IsOpen() const { return open_ && run_.areas().IsOpen(settings_.alias); }

void MyDbfDataSet::Close() {
  if (!open_) return;
  if (run_.areas().IsOpen(settings_.alias)) run_.areas().Close(settings_.alias);
  open_ = false;
}

int MyDbfDataSet::Select() {
  xbase::WorkArea& area = Area();
  run_.areas().Select(area.number());
  return area.number();
}

std::string MyDbfDataSet::OrdSetFocus(std::optional<std::string_view> tag, bool /*sort*/) {
  InArea in(*this);
  std::string previous = in.area().OrdName();
  if (tag) in.area().OrdSetFocus(*tag);
  return previous;
}

bool MyDbfDataSet::Seek(const xbase::Value& key) {
  InArea in(*this);
  return in.area().Seek(key);
}

bool MyDbfDataSet::Found() const { return Area().Found(); }
bool MyDbfDataSet::Eof() const { return Area().Eof(); }
bool MyDbfDataSet::Bof() const { return Area().Bof(); }
std::uint32_t MyDbfDataSet::RecNo() const { return Area().RecNo(); }
std::uint32_t MyDbfDataSet::RecCount() const { return Area().RecCount(); }
bool MyDbfDataSet::Deleted() const { return Area().Deleted(); }

void MyDbfDataSet::Skip(int count) {
  InArea in(*this);
  in.area().Skip(count);
}

void MyDbfDataSet::GoTop() {
  InArea in(*this);
  in.area().GoTop();
}

void MyDbfDataSet::GoBottom() {
  InArea in(*this);
  in.area().GoBottom();
}

void MyDbfDataSet::GoTo(std::uint32_t record) {
  InArea in(*this);
  in.area().GoTo(record);
}

std::string MyDbfDataSet::ToDbfCondition(std::string_view condition) const {
  std::string text = xbase::ReplaceAll(condition, " Like ", "=");
  text = xbase::ReplaceAll(text, "%", "");
  text = xbase::ReplaceAll(text, " AND ", " .and. ");
  return xbase::ReplaceAll(text, " OR ", " .or. ");
}

std::string MyDbfDataSet::Filter(std::string_view condition, bool go_top) {
  InArea in(*this);
  std::string previous = filter_text_;
  if (condition.empty()) {
    in.area().ClearFilter();
    filter_text_.clear();
  } else {
    const xbase::Expression expression = run_.Compile(condition);
    const std::string alias = settings_.alias;
    RunContext& run = run_;
    in.area().SetFilter([&run, expression, alias] {
      bool holds = false;
      run.resolver().WithArea(alias, [&] { holds = expression.EvaluateCondition(run.resolver()); });
      return holds;
    });
    filter_text_ = std::string(condition);
  }
  if (go_top) in.area().GoTop();
  return previous;
}

bool MyDbfDataSet::ReQuery(std::string_view /*columns*/, std::string_view condition,
                           std::string_view /*extra*/, const xbase::ValueArray& values) {
  if (!IsOpen() && !Open()) return false;
  std::string where = condition.starts_with("Order by") ? std::string() : std::string(condition);
  Filter(ToDbfCondition(BindMarks(where, values)));
  return !Eof();
}

bool MyDbfDataSet::Locate(std::string_view condition, bool continue_search) {
  InArea in(*this);
  std::string text = xbase::ReplaceAll(condition, " Like ", "=");
  text = xbase::ReplaceAll(text, "%", "");
  const xbase::Expression expression = run_.Compile(text);
  return in.area().Locate([&] { return expression.EvaluateCondition(run_.resolver()); },
                          continue_search);
}

void MyDbfDataSet::SetRelation(std::string_view key, std::string_view child_alias, bool additive) {
  if (key.empty()) {
    if (IsOpen()) ClearRelations();
    return;
  }
  if (!additive) ClearRelations();
  std::string qualified(key);
  if (key.find("->") == std::string_view::npos) {
    qualified = key.find('(') != std::string_view::npos
                    ? settings_.alias + "->(" + std::string(key) + ")"
                    : settings_.alias + "->" + std::string(key);
  }
  if (!IsOpen() || !run_.TableVariable(child_alias)) return;
  xbase::WorkArea* child = run_.areas().Find(child_alias);
  if (child == nullptr) return;
  xbase::WorkArea& parent = Area();
  RunContext& run = run_;
  const std::string alias = settings_.alias;
  auto relate = [&](std::string_view text) {
    const xbase::Expression expression = run.Compile(text);
    parent.AddRelation(xbase::SeekRelation(parent, *child, [&run, expression, alias] {
      xbase::Value key_value;
      run.resolver().WithArea(alias, [&] { key_value = expression.Evaluate(run.resolver()); });
      return key_value;
    }));
  };
  try {
    relate(qualified);
  } catch (const xbase::RuntimeError&) {
    ClearRelations();
    relate(key);
  }
}

void MyDbfDataSet::ClearRelations() { Area().ClearRelations(); }

bool MyDbfDataSet::BlockREc() {
  dele_sql_ = false;
  InArea in(*this);
  // The lock's real result: a caller that writes a counter must know whether it holds the
  // record, or two runs would hand out the same number. Callers that write whatever the lock
  // did simply do not test it.
  return BlockRec(run_);
}

bool MyDbfDataSet::AppendBlank() {
  dele_sql_ = false;
  InArea in(*this);
  return in.area().AppendBlank();
}

void MyDbfDataSet::Replace(std::string_view field, const xbase::Value& value) {
  InArea in(*this);
  const std::optional<std::size_t> position = in.area().FieldPos(field);
  if (!position) {
    run_.Log(FieldWriteLine(field, settings_.alias) + std::string(kLogFieldMissing));
    return;
  }
  FieldPut(static_cast<int>(*position) + 1, value);
}

void MyDbfDataSet::FieldPut(int position, const xbase::Value& value) {
  xbase::WorkArea& area = Area();
  try {
    area.FieldPut(static_cast<std::size_t>(position - 1), value);
  } catch (const xbase::RuntimeError& error) {
    // The write is lost, as the business system's own dataset loses it; the log keeps it
    // from going unnoticed.
    const std::string field =
        position >= 1 && static_cast<std::size_t>(position) <= area.FieldCount()
            ? area.table().fields()[position - 1].name
            : std::to_string(position);
    run_.Log(FieldWriteLine(field, settings_.alias) + ": " + error.description());
  }
}

xbase::Value MyDbfDataSet::FieldGet(int position) const {
  return Area().FieldGet(static_cast<std::size_t>(position - 1));
}

MirrorTexts MyDbfDataSet::BuildMirrorTexts() const {
  xbase::WorkArea& area = Area();
  MirrorTexts texts{"(", "(", ""};
  const auto& fields = area.table().fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const xbase::DbfField& field = fields[i];
    const char* separator = i == 0 ? "" : ",";
    texts.columns += separator + field.name;
    texts.values += separator + MirrorLiteral(field.length, field.decimals, area.FieldGet(i));
    texts.updates += separator + field.name + "=VALUES(" + field.name + ")";
  }
  texts.columns += ")";
  texts.values += ")";
  return texts;
}

namespace {

bool ExecuteTolerant(sql::SqlDataSource& target, const std::string& statement) {
  try {
    const sql::ScopedErrorPolicy tolerant = sql::ScopedErrorPolicy::Tolerant(target);
    return target.Execute(statement);
  } catch (const sql::SqlError&) {
    return false;  // raised by the error reporter: the dBase write still stands
  }
}

bool LostServer(const sql::SqlDataSource& target) {
  return target.last_error() && target.last_error()->IsServerGone();
}

}  // namespace

// Mirror statements never undo or block the dBase write, which has been made and stays.
// A connection that lost its server is reconnected once (as a dataset open does) and the
// statement sent again. Sending it twice is harmless even when the first one was carried out
// before the connection dropped: the insert names the whole record and updates it in place on
// the table's unique key, and the delete removes by the unique field, so a second run leaves
// the row as the first one did (every later unlock of the same record relies on the same key).
// A statement that still fails is logged, so that the gap in the MySQL copy can be found, and
// counted for the run.
void MyDbfDataSet::SendToMirror(const std::string& statement) {
  std::vector<sql::SqlDataSource*> targets;
  if (run_.sql() != nullptr && run_.sql()->data_source)
    targets.push_back(run_.sql()->data_source.get());
  for (const auto& clone : run_.clone_data_sources()) targets.push_back(clone.get());
  for (sql::SqlDataSource* target : targets) {
    bool sent = ExecuteTolerant(*target, statement);
    if (!sent && LostServer(*target) && sql::Reconnect(*target) == sql::Reconnection::kBack) {
      sent = ExecuteTolerant(*target, statement);
    }
    if (!sent) {
      run_.Log(std::string(kLogMirrorFailed) + statement);
      ++run_.unmirrored_writes;
    }
  }
}

bool MyDbfDataSet::UnLock() {
  InArea in(*this);
  in.area().Unlock();
  if (!dele_sql_ && settings_.mirrored && !in.area().Eof()) {
    const MirrorTexts texts = BuildMirrorTexts();
    SendToMirror("Insert into " + settings_.sql_name + " " + texts.columns + " VALUES " +
                 texts.values + " On Duplicate key UPDATE " + texts.updates);
  }
  dele_sql_ = false;
  return true;
}

bool MyDbfDataSet::Delete() {
  InArea in(*this);
  const std::string unique = settings_.unique_field;
  const bool sends = settings_.mirrored && !unique.empty() && unique != " ";
  xbase::Value key;
  bool is_memo = false;
  if (sends) {
    const std::optional<std::size_t> position = in.area().FieldPos(xbase::AllTrim(unique));
    if (position) {
      key = in.area().FieldGet(*position);
      is_memo = in.area().table().fields()[*position].is_memo();
    }
  }
  // The dBase record is marked first: a delete the table refuses (no lock) must not remove
  // the row from MySQL.
  in.area().Delete();
  if (sends) {
    SendToMirror("delete from " + settings_.sql_name + " where " + unique + "=" +
                 sql::TransValue(key, is_memo));
    dele_sql_ = true;
  }
  return true;
}

// Zap needs the table to itself: a shared dataset is closed, reopened exclusively for the
// zap and reopened shared afterwards. A zap that could not be done leaves the dataset on the
// record it stood on.
bool MyDbfDataSet::Zap() {
  const std::uint32_t record = RecNo();
  std::string failure;
  auto zap_area = [&] {
    try {
      Area().Zap();
    } catch (const xbase::RuntimeError& error) {
      failure = error.description();
    }
  };
  if (!settings_.shared) {
    zap_area();
  } else {
    Close();
    settings_.shared = false;
    open_ = TryOpenOnce();
    if (open_) {
      zap_area();
      Close();
    } else {
      failure = kLogInUse;
    }
    settings_.shared = true;
    open_ = TryOpenOnce();
    if (!open_) failure = kLogInUse;
  }
  if (!failure.empty()) {
    if (open_ && record > 0 && record <= RecCount()) GoTo(record);
    run_.Log(failure + " " + settings_.name);
    return false;
  }
  GoTop();
  return true;
}

bool MyDbfDataSet::Pack() {
  InArea in(*this);
  in.area().Pack();
  return true;
}

void MyDbfDataSet::Commit() {
  InArea in(*this);
  in.area().Commit();
}

void MyDbfDataSet::AddTag(std::string_view tag, std::string_view key, std::string_view condition,
                          const std::string& file) {
  InArea in(*this);
  in.area().IndexOn({std::string(tag), std::string(key), std::string(condition), false, false},
                    file);
}

std::vector<std::string> MyDbfDataSet::GetTags(bool skip_hidden, bool capitalise) {
  InArea in(*this);
  xbase::WorkArea& area = in.area();
  const int previous = area.OrdNumber();
  std::vector<std::string> tags;
  for (int order = 1; order <= area.OrdCount(); ++order) {
    area.OrdSetFocus(order);
    std::string name = area.OrdName();
    if (skip_hidden && name.starts_with('_')) continue;
    tags.push_back(capitalise ? Capitalised(name) : name);
  }
  area.OrdSetFocus(previous);
  return tags;
}

void MyDbfDataSet::GetValues(const sql::ValuePairs& pairs, const sql::AssignVariable& assign) {
  for (const auto& [variable, field] : pairs) assign(variable, Field(field));
}

bool MyDbfDataSet::ValidField(std::string_view field) {
  const std::string wanted = xbase::Upper(xbase::AllTrim(field));
  for (const xbase::FieldDefinition& definition : DBStruct()) {
    if (xbase::Upper(definition.name) == wanted) return true;
  }
  return false;
}

std::vector<xbase::FieldDefinition> MyDbfDataSet::DBStruct() const {
  std::vector<xbase::FieldDefinition> definitions;
  for (const xbase::DbfField& field : Area().table().fields()) {
    definitions.push_back({field.name, field.type, field.length, field.decimals});
  }
  return definitions;
}

void MyDbfDataSet::FieldNotFound(std::string_view name, int subcode) const {
  throw xbase::RuntimeError(std::string(kFieldNotFound), std::string(kFieldSubsystem),
                            xbase::Upper(ClassName()) + ":" + xbase::Upper(name), subcode);
}

xbase::Value MyDbfDataSet::Field(std::string_view name) const {
  const std::string upper = xbase::Upper(name);
  for (std::size_t i = 0; i < calc_names_.size(); ++i) {
    if (calc_names_[i] == upper) return calc_values_[i]();
  }
  xbase::WorkArea& area = Area();
  const std::optional<std::size_t> position = area.FieldPos(name);
  if (!position) FieldNotFound(name, kFieldReadSubcode);
  return area.FieldGet(*position);
}

void MyDbfDataSet::SetField(std::string_view name, const xbase::Value& value) {
  const std::optional<std::size_t> position = Area().FieldPos(name);
  if (!position) FieldNotFound(name, kFieldWriteSubcode);
  FieldPut(static_cast<int>(*position) + 1, value);
}

void MyDbfDataSet::AddCalcField(const std::string& name, std::function<xbase::Value()> compute) {
  calc_names_.push_back(xbase::Upper(name));
  calc_values_.push_back(std::move(compute));
}

}  // namespace morvento::tables
