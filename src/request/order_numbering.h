// The numbers of a web order and of a quotation request, taken from the counters of the sales
// parameters `Ventas\ParamVen` (one record per branch and point of sale; the branch's own
// record has the point of sale "0000"):
//
//   counter    record                      gives
//   PPed       branch                      the order's unique code: SUC + INCREMI(PPed)
//   PMovPen    branch                      one movement code per order line: SUC + INCREMI(...)
//   PNumP      order's point of sale       the order number: point of sale + 8 digits
//   PNumSlPr   request's point of sale     the quotation number: point of sale + 8 digits
//
// Invariants kept here, because two numbers handed out twice cost real money:
//   1. A counter is read only while its record is locked (the lock re-reads the record) and is
//      written before the lock is released.
//   2. The counters one document needs are taken together: every record involved is locked
//      first, then all are advanced; when any lock cannot be had within the bounded wait,
//      nothing is advanced and the locks already held are released.
//   3. Records are located with exact comparison, so that a short or empty branch or point of
//      sale never lands on another record.
#ifndef MORVENTO_REQUEST_ORDER_NUMBERING_H_
#define MORVENTO_REQUEST_ORDER_NUMBERING_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tables/my_dbf_dataset.h"
#include "tables/run_context.h"

namespace morvento::request {

// The record whose `PSUC`+`PPV` equals exactly the value of `key_expression` (an expression
// of run-wide values such as "SUC+'0000'" or "SUC+PEDPV"); 0 when there is none.
std::uint32_t LocateSalesRecord(tables::MyDbfDataSet& paramven, const std::string& key_expression);

struct OrderNumbers {
  std::string unique_code;                  // `PCod`: SUC + the advanced PPed
  std::string number;                       // `PNum`: the point of sale + PNumP as 8 digits
  std::vector<std::string> movement_codes;  // `FCodMov` of each line, in line order
};

// INITCODE, with the movement codes of the order's lines taken in the same step. Nothing when
// a record could not be locked (logged).
std::optional<OrderNumbers> InitCode(tables::RunContext& run, tables::MyDbfDataSet& paramven,
                                     std::uint32_t branch_record, std::uint32_t point_record,
                                     const std::string& point_of_sale, std::size_t lines);

struct QuotationNumbers {
  std::string number;                   // `SNum`: the point of sale + PNumSlPr as 8 digits
  std::string unique_code;              // GETUNICODI code of the request
  std::vector<std::string> line_codes;  // GETUNICODI code of each line, in line order
};

// The quotation request's number and its unique codes (one for the request, one per line),
// taken together: the point of sale's record stays locked while the unique codes are taken,
// and is advanced only when they were.
std::optional<QuotationNumbers> TakeQuotationNumbers(tables::RunContext& run,
                                                     tables::MyDbfDataSet& paramven,
                                                     std::uint32_t point_record,
                                                     const std::string& point_of_sale,
                                                     std::size_t lines);

// The point of sale + `counter` as 8 digits with leading zeros.
std::string DocumentNumber(const std::string& point_of_sale, long counter);

// Locks `record` of the dataset's table with the bounded wait, keeping the locks its area
// already holds; logs the refusal when the lock cannot be had.
bool LockSalesRecord(tables::RunContext& run, tables::MyDbfDataSet& dataset, std::uint32_t record);

// Releases the area's locks and sends each changed record to the table's mirror.
void ReleaseSalesRecords(tables::MyDbfDataSet& dataset, const std::vector<std::uint32_t>& records);

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_ORDER_NUMBERING_H_
