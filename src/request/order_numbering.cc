/*
 * Hands out order and quotation numbers from the sales parameter table. InitCode and
 * TakeQuotationNumbers lock the records they need, advance the counters, and release the records,
 * so each number is taken once. An AreaLocks guard lets every lock go on any early return. It is
 * disarmed once ReleaseSalesRecords has unlocked and mirrored the records. LocateSalesRecord finds
 * a record by its branch and point-of-sale key, and DocumentNumber joins a point of sale to an
 * eight-digit counter.
 */
#include <cstdint>

#include "request/order_numbering.h"

#include "business/code_counter.h"
#include "request/unique_code.h"
#include "tables/table_opener.h"
#include "xbase/core/text.h"

namespace morvento::request {

namespace {

constexpr std::size_t kNumberDigits = 8;

// Selecting the dataset makes its area current, so the area returned is the dataset's own.
xbase::WorkArea& AreaOf(tables::RunContext& run, tables::MyDbfDataSet& dataset) {
  dataset.Select();
  return run.areas().Current();
}

// Every lock of the area is let go on the way out unless the records were released by the
// caller (which also mirrors them).
class AreaLocks {
 public:
  explicit AreaLocks(xbase::WorkArea& area) : area_(area) {}
  ~AreaLocks() {
    if (!released_) area_.Unlock();
  }
  AreaLocks(const AreaLocks&) = delete;
  AreaLocks& operator=(const AreaLocks&) = delete;
  void Released() { released_ = true; }

 private:
  xbase::WorkArea& area_;
  bool released_ = false;
};

std::string Text(xbase::WorkArea& area, std::string_view field) {
  return area.FieldGet(field).text();
}

}  // namespace

std::uint32_t LocateSalesRecord(tables::MyDbfDataSet& paramven, const std::string& key_expression) {
  // A key that is not found is reported as record 0.
  if (!paramven.Locate("PSUC+PPV==" + key_expression)) return 0;
  return paramven.RecNo();
}

std::string DocumentNumber(const std::string& point_of_sale, long counter) {
  // With point of sale "0005" and counter 42 the number is "000500000042".
  return point_of_sale + xbase::PadLeft(std::to_string(counter), kNumberDigits, '0');
}

bool LockSalesRecord(tables::RunContext& run, tables::MyDbfDataSet& dataset, std::uint32_t record) {
  xbase::WorkArea& area = AreaOf(run, dataset);
  if (tables::BlockRecord(run, area, record)) return true;
  run.Log("No se pudo bloquear el registro " + std::to_string(record) + " de " + area.alias());
  return false;
}

void ReleaseSalesRecords(tables::MyDbfDataSet& dataset, const std::vector<std::uint32_t>& records) {
  // The first UnLock writes the buffer and lets every lock go; each record is then sent to the
  // mirror as it now stands in the table.
  for (std::uint32_t record : records) {
    dataset.GoTo(record);
    dataset.UnLock();
  }
}

std::optional<OrderNumbers> InitCode(tables::RunContext& run, tables::MyDbfDataSet& paramven,
                                     std::uint32_t branch_record, std::uint32_t point_record,
                                     const std::string& point_of_sale, std::size_t lines) {
  xbase::WorkArea& area = AreaOf(run, paramven);
  AreaLocks locks(area);
  if (!LockSalesRecord(run, paramven, branch_record)) return std::nullopt;
  // When branch and point are the same record it is locked once. If the second lock fails, the
  // guard lets the first one go.
  if (point_record != branch_record && !LockSalesRecord(run, paramven, point_record)) {
    return std::nullopt;
  }
  // Both records are held: from here on nothing can stop the counters from moving together.
  OrderNumbers numbers;
  area.GoTo(branch_record);
  // PPED advances once per order and PMOVPEN once per line. With 3 lines, three successive values
  // each get the run's branch in front, and the last is stored back.
  const std::string pped = business::Incremi(Text(area, "PPED"));
  std::string movement = Text(area, "PMOVPEN");
  for (std::size_t i = 0; i < lines; ++i) {
    movement = business::Incremi(movement);
    numbers.movement_codes.push_back(run.suc + movement);
  }
  area.FieldPut("PPED", xbase::Value(pped));
  area.FieldPut("PMOVPEN", xbase::Value(movement));
  numbers.unique_code = run.suc + pped;

  area.GoTo(point_record);
  // The counter is read as a number and advanced by one: 41 becomes 42, which then forms the
  // document number.
  const long counter = static_cast<long>(area.FieldGet("PNUMP").number()) + 1;
  area.FieldPut("PNUMP", xbase::Value(static_cast<double>(counter)));
  numbers.number = DocumentNumber(point_of_sale, counter);

  // The point record is released only when it differs from the branch record, so no record is
  // unlocked twice.
  std::vector<std::uint32_t> records = {branch_record};
  if (point_record != branch_record) records.push_back(point_record);
  ReleaseSalesRecords(paramven, records);
  locks.Released();
  return numbers;
}

std::optional<QuotationNumbers> TakeQuotationNumbers(tables::RunContext& run,
                                                     tables::MyDbfDataSet& paramven,
                                                     std::uint32_t point_record,
                                                     const std::string& point_of_sale,
                                                     std::size_t lines) {
  xbase::WorkArea& area = AreaOf(run, paramven);
  AreaLocks locks(area);
  if (!LockSalesRecord(run, paramven, point_record)) return std::nullopt;
  // Asks for one code more than there are lines. With 2 lines, 3 codes come back: the first for
  // the quotation and the other two for its lines. A failure returns before the counter moves, and
  // the guard unlocks the record.
  std::optional<std::vector<std::string>> codes = GetUniCodi(run, lines + 1);
  if (!codes) return std::nullopt;
  QuotationNumbers numbers;
  numbers.unique_code = codes->front();
  numbers.line_codes.assign(codes->begin() + 1, codes->end());
  paramven.GoTo(point_record);
  // This path advances PNUMSLPR on the point record; PNUMP is left as it is.
  const long counter = static_cast<long>(paramven.Field("PNUMSLPR").number()) + 1;
  paramven.Replace("PNUMSLPR", xbase::Value(static_cast<double>(counter)));
  numbers.number = DocumentNumber(point_of_sale, counter);
  ReleaseSalesRecords(paramven, {point_record});
  locks.Released();
  return numbers;
}

}  // namespace morvento::request
