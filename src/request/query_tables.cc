/*
 * Helpers shared by the dashboard queries: the two openers find a work area by alias and raise a
 * run-time error naming the table on any failure, FieldIndex and the readers access fields by
 * position, ScanKeyRange walks a key range of the controlling order, and the amount helpers keep
 * three decimals.
 */
#include "request/query_tables.h"

#include "json/json_text.h"
#include "tables/my_dbf_dataset.h"
#include "tables/name_file.h"
#include "tables/temp_tables.h"
#include "xbase/core/number_format.h"
#include "xbase/core/runtime_error.h"

namespace morvento::request {

namespace {

// The decimals of every amount the queries collect (their work tables' fields are N x.3).
constexpr int kAmountDecimals = 3;

[[noreturn]] void OpenError(std::string_view what) {
  // Every open failure raises the same error, code 1001, with the table name (and the tag, if one
  // was given) in the description.
  throw xbase::RuntimeError("Open error", "DBFCDX", std::string(what), 1001);
}

}  // namespace

xbase::WorkArea& OpenQueryTable(tables::RunContext& run, std::string_view logical_name,
                                std::string_view tag) {
  const tables::TableHandle handle = tables::NameFile(run, logical_name);
  // A table whose dataset is not a MyDbfDataSet comes out null here and raises the open error.
  const auto dataset = std::dynamic_pointer_cast<tables::MyDbfDataSet>(handle.dataset);
  if (dataset == nullptr || !dataset->IsOpen()) OpenError(logical_name);
  xbase::WorkArea* area = run.areas().Find(dataset->alias());
  if (area == nullptr) OpenError(logical_name);
  // With an empty tag the area's current order is left as it is.
  if (!tag.empty() && !area->OrdSetFocus(tag)) {
    OpenError(std::string(logical_name) + " order " + std::string(tag));
  }
  return *area;
}

xbase::WorkArea& OpenWorkTable(tables::RunContext& run, std::string_view alias,
                               const std::vector<xbase::FieldDefinition>& fields) {
  if (!tables::OpenTmp(run, alias, fields)) OpenError(alias);
  xbase::WorkArea* area = run.areas().Find(alias);
  if (area == nullptr) OpenError(alias);
  return *area;
}

std::size_t FieldIndex(xbase::WorkArea& area, std::string_view name) {
  const std::optional<std::size_t> index = area.FieldPos(name);
  if (!index) {
    // Raised as code 1003, with the description written as alias->field.
    throw xbase::RuntimeError("Variable does not exist", "BASE",
                              area.alias() + "->" + std::string(name), 1003);
  }
  return *index;
}

std::string TextAt(xbase::WorkArea& area, std::size_t field) { return area.FieldGet(field).text(); }

double NumberAt(xbase::WorkArea& area, std::size_t field) { return area.FieldGet(field).number(); }

void ScanKeyRange(xbase::WorkArea& area, const std::string& start, const std::string& last,
                  const std::function<std::string()>& key_of_record,
                  const std::function<void()>& visit) {
  // When no key is at or after `start`, the area is at Eof and nothing is visited.
  area.Seek(xbase::Value(start), /*soft=*/true);
  for (; !area.Eof(); area.Skip(1)) {
    // The comparison is bytewise. Example: with last "12345678", a key "123456785" cuts to
    // "12345678" and is visited, while "123456790" cuts to "12345679" and ends the scan.
    if (key_of_record().substr(0, last.size()) > last) break;
    visit();
  }
}

// "0" is the lowest digit, so a soft seek on this key lands on the day's first parte.
std::string FirstParte(xbase::Date day) { return xbase::Dtos(day) + "0"; }

std::string AnswerAmount(double value, int width) {
  return json::JsonNumber(value, width, kAmountDecimals);
}

void AddToAmount(double& amount, double addend) {
  // Rounding after every addition differs from rounding once at the end: adding 0.0004 twice gives
  // 0.000 each time, not 0.001.
  amount = xbase::RoundHalfAway(amount + addend, kAmountDecimals);
}

}  // namespace morvento::request
