// What the dashboard queries share: business tables opened by logical name in a named order,
// their temporary work tables, scans over a key range, and the number form of their answers.
#ifndef MORVENTO_REQUEST_QUERY_TABLES_H_
#define MORVENTO_REQUEST_QUERY_TABLES_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/run_context.h"
#include "xbase/area/work_area.h"
#include "xbase/core/date.h"
#include "xbase/dbf/dbf_table.h"

namespace morvento::request {

// Opens a business table through NAMEFILE and makes `tag` its controlling order (none: the
// first order). The queries walk their tables through the engine's orders, so a table that
// does not live in dBase files, or that has no such tag, raises a run-time error naming it.
xbase::WorkArea& OpenQueryTable(tables::RunContext& run, std::string_view logical_name,
                                std::string_view tag = {});

// A temporary work table (OPENTMP) with `fields`, open exclusively under `alias`. Raises when
// it could not be made (OPENTMP has logged "Error al abrir Temporal <alias>").
xbase::WorkArea& OpenWorkTable(tables::RunContext& run, std::string_view alias,
                               const std::vector<xbase::FieldDefinition>& fields);

// The position of a field, for reading it in a loop; raises when the table has no such field.
std::size_t FieldIndex(xbase::WorkArea& area, std::string_view name);
std::string TextAt(xbase::WorkArea& area, std::size_t field);
double NumberAt(xbase::WorkArea& area, std::size_t field);

// Walks the controlling order from the first key on or after `start` (soft seek) while the
// record's key, cut to the length of `last`, is not after `last`. `key_of_record` gives the
// key of the current record. A date order is bounded by DTOS of the last day; a parte order
// (date as eight digits and one more digit, possibly followed by branch and point of sale)
// by the same eight digits, so that every parte of the last day is inside.
void ScanKeyRange(xbase::WorkArea& area, const std::string& start, const std::string& last,
                  const std::function<std::string()>& key_of_record,
                  const std::function<void()>& visit);

// The first parte of a day: its date as eight digits followed by "0".
std::string FirstParte(xbase::Date day);

// Amounts as the answers write them: `width` characters with three decimals, trimmed; an amount
// too wide for the field is written whole rather than as asterisks (json::JsonNumber).
std::string AnswerAmount(double value, int width);

// Adds to an amount kept in a numeric field of `width` with three decimals: the field keeps
// the sum rounded to its decimals after every addition.
void AddToAmount(double& amount, double addend);

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_QUERY_TABLES_H_
