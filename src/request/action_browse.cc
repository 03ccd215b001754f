/*
 * Answers a browse request. After checking the folder and table and finding the DBF file, it opens
 * the table shared and optionally sets its order. It then compiles each `fields` entry into a
 * `Column`, and the `filter` into one condition. For each record that passes the filter, one JSON
 * object line is appended to `state.answer`. `ActionBrowse` restores the previous answer when
 * `Browse` raises. It always closes every work area and selects area 1.
 */
#include "request/action_browse.h"

#include <cstdio>
#include <vector>

#include "json/json_text.h"
#include "request/fixed_texts.h"
#include "sql/base64.h"
#include "tables/table_opener.h"
#include "xbase/core/number_format.h"
#include "xbase/core/runtime_error.h"
#include "xbase/core/text.h"

namespace morvento::request {

namespace {

using tables::RunContext;
using xbase::Value;

// One entry of the request's `fields`, compiled once for the whole walk.
struct Column {
  std::string key;                              // the member name written in every row
  std::optional<xbase::Expression> expression;  // nothing: the entry "null" (empty text)
  bool base64 = false;                          // "@" entries travel as Base64 text
};

// The fallback is used when the member is absent or not text.
std::string OptionalText(const xbase::Structure& request, std::string_view member,
                         std::string fallback) {
  const xbase::Structure::Member* m = request.Find(member);
  if (m == nullptr || !m->value.is_character()) return fallback;
  return m->value.text();
}

// For "MeDaValorE" entries, the key is the text after "->" up to the next comma, or from the start
// when there is no "->". For example, "MeDaValorE(Cli->CRASO,1)" gives "CRASO", and the whole
// entry is compiled. The entry "null" gets a "ColNN" key and no expression. For "@" entries, every
// "@" is removed before compiling, and the value is sent as Base64.
Column MakeColumn(RunContext& run, const std::string& entry, std::size_t position) {
  Column column;
  if (entry.find("MeDaValorE") != std::string::npos) {
    const std::size_t arrow = entry.find("->");
    const std::size_t start = arrow == std::string::npos ? 0 : arrow + 2;
    const std::size_t comma = entry.find(',', start);
    column.key =
        entry.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    column.expression = run.Compile(entry);
  } else if (entry == "null") {
    char key[16];
    // `position` counts from 1, so the third entry gives "Col03`. Taking it modulo 100 keeps it to
    // two digits, so entry 105 also gives "Col05".
    std::snprintf(key, sizeof key, "Col%02zu", position % 100);
    column.key = key;
  } else if (!entry.empty() && entry[0] == '@') {
    column.key = xbase::ReplaceAll(entry, "@", "");
    column.expression = run.Compile(column.key);
    column.base64 = true;
  } else {
    column.key = entry;
    column.expression = run.Compile(entry);
  }
  // A key is the client's own text; escaped, it cannot break the row's JSON.
  column.key = json::JsonFormat(column.key);
  return column;
}

// A value as a browse row writes it, with the ", " that follows it.
std::string RenderValue(const Value& value, bool base64) {
  // Base64 needs text: any other type raises, which ends the walk.
  if (base64) {
    if (!value.is_character()) {
      throw xbase::RuntimeError("Argument error", "BASE", "HB_BASE64", 1001);
    }
    return "\"" + sql::HbBase64(value.text()) + "\", ";
  }
  switch (value.type()) {
    case Value::Type::kCharacter:
      return "\"" + json::JsonFormat(value.text()) + "\", ";
    case Value::Type::kNumeric:
      // Numbers use width 15 with 2 decimals, and dates use the process date settings. Any other
      // type is written as null.
      return json::JsonNumber(value.number(), 15, 2) + ", ";
    case Value::Type::kLogical:
      return value.logical() ? "true, " : "false, ";
    case Value::Type::kDate:
      return "\"" + xbase::Dtoc(value.date(), xbase::DateSettings::Process()) + "\", ";
    default:
      return "null, ";
  }
}

std::string RenderRow(RunContext& run, const std::vector<Column>& columns) {
  // An empty field list still gives one object per matching record.
  if (columns.empty()) return "{}\r\n";
  std::string row = "{";
  for (const Column& column : columns) {
    row += "\"" + column.key + "\": ";  // escaped when the column was made
    row += column.expression
               ? RenderValue(column.expression->Evaluate(run.resolver()), column.base64)
               : std::string("\"\", ");
  }
  // Every value ends with ", ", and there is at least one column here, so two characters always
  // exist to remove.
  row.resize(row.size() - 2);  // the last ", "
  row += "}\r\n";
  return row;
}

// Steps 2 to 5 on the open table.
void WalkRows(RequestState& state, xbase::WorkArea& area, const std::string& condition) {
  RunContext& run = state.run;
  try {
    std::vector<Column> columns;
    const xbase::ValueArray& entries = state.request->Get("fields").array();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // Positions are 1-based for the "ColNN" keys. An entry that is not text is handled as empty
      // text.
      columns.push_back(MakeColumn(run, entries[i].is_character() ? entries[i].text() : "", i + 1));
    }
    // Compiled once before the walk; `Browse` supplies ".T." when the request has no filter.
    const xbase::Expression filter = run.Compile(condition);
    for (area.GoTop(); !area.Eof(); area.Skip(1)) {
      if (!filter.EvaluateCondition(run.resolver())) continue;
      // A row is added whole or not at all, so the answer stays one valid object per line.
      state.answer += RenderRow(run, columns);
    }
  } catch (const std::exception&) {
    // Rows appended before the failure stay in the answer, because this catch does not restore it.
    run.Log(kLogBrowseRow);
  }
}

void Browse(RequestState& state) {
  RunContext& run = state.run;
  const xbase::Structure& request = *state.request;
  const std::string folder = request.Get("folder").text();
  const std::string table = request.Get("table").text();
  const std::string logical = folder + "\\" + table;
  // The location is checked before any path is built from the client's folder and table.
  if (!tables::IsSafeTableLocation(folder, table)) {
    state.answer = kAnswerTableNotOpened;
    run.Log(std::string(kLogBrowseTableMissing) + " " + logical);
    return;
  }
  const std::string physical = tables::PhysicalPath(run, logical);
  std::string local;
  try {
    // A resolve failure leaves `local` empty, which is answered below like a missing file.
    local = run.Resolve(physical + ".Dbf");
  } catch (const std::exception&) {
  }
  if (local.empty() || !run.fs().Exists(local)) {
    state.answer = kAnswerTableNotOpened;
    run.Log(kLogBrowseTableMissing);
    return;
  }
  // Cleared only once the file exists. A later open failure therefore returns an empty answer.
  state.answer.clear();
  const std::string order = OptionalText(request, "orden", "");
  const std::string condition = OptionalText(request, "filter", ".T.");
  xbase::WorkArea* area = nullptr;
  try {
    area = run.areas().Use(local, {}, xbase::ShareMode::kShared);
    // With an empty order or "Nil", the area keeps the order it was opened with.
    if (area != nullptr && !order.empty() && !xbase::TextMatches(order, "Nil")) {
      area->OrdSetFocus(order);
    }
  } catch (const std::exception&) {
    area = nullptr;
  }
  if (area == nullptr) {
    run.Log(std::string(kLogBrowseOpen) + physical + ".");
    return;
  }
  WalkRows(state, *area, condition);
}

}  // namespace

// `before` is restored only when an exception escapes `Browse`. `CloseAll` and `Select(1)` run on
// every path, so the next action starts with no open table.
void ActionBrowse(RequestState& state) {
  RunContext& run = state.run;
  const std::string before = state.answer;
  try {
    Browse(state);
  } catch (const std::exception&) {
    state.answer = before;
    run.Log(kLogBrowse);
  }
  run.areas().CloseAll();
  run.areas().Select(1);
}

}  // namespace morvento::request
