/*
 * Opens a table by logical name through `NameFile` and accepts it only as an open `MyDbfDataSet`.
 * It then finds the work area registered under that dataset's alias. `OpenOrderedTable` adds a
 * required controlling order. The field readers turn a value of the wrong type into "" or 0.
 */
#include "reports/report_tables.h"

#include <memory>

#include "tables/my_dbf_dataset.h"
#include "tables/name_file.h"

namespace morvento::reports {

xbase::WorkArea& OpenReportTable(tables::RunContext& run, std::string_view logical_name) {
  const tables::TableHandle handle = tables::NameFile(run, logical_name);
  // The cast gives null for a missing dataset or one that is not a dBase dataset, so both raise
  // below.
  auto dataset = std::dynamic_pointer_cast<tables::MyDbfDataSet>(handle.dataset);
  if (dataset == nullptr || !dataset->IsOpen()) {
    throw ReportTableError("table " + std::string(logical_name) + " is not open");
  }
  // The dataset's alias is the link between the opener and the work-area registry.
  xbase::WorkArea* area = run.areas().Find(dataset->alias());
  if (area == nullptr) {
    throw ReportTableError("table " + std::string(logical_name) + " has no work area");
  }
  return *area;
}

xbase::WorkArea& OpenOrderedTable(tables::RunContext& run, std::string_view logical_name,
                                  std::string_view tag) {
  xbase::WorkArea& area = OpenReportTable(run, logical_name);
  // An empty tag selects order 1. Failure to set either kind of order raises, because reports seek
  // in it.
  const bool ordered = tag.empty() ? area.OrdSetFocus(1) : area.OrdSetFocus(tag);
  if (!ordered) {
    throw ReportTableError("table " + std::string(logical_name) + " has no order " +
                           std::string(tag.empty() ? "1" : tag));
  }
  return area;
}

std::string TextField(xbase::WorkArea& area, std::string_view field) {
  const xbase::Value value = area.FieldGet(field);
  // A non-text value, such as a date, reads as "", so callers never branch on the type.
  return value.is_character() ? value.text() : std::string();
}

double NumberField(xbase::WorkArea& area, std::string_view field) {
  const xbase::Value value = area.FieldGet(field);
  // A non-numeric value reads as 0.0.
  return value.is_numeric() ? value.number() : 0.0;
}

}  // namespace morvento::reports
