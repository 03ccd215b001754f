// The table a business helper reads: the caller's, when a work area of its alias is open;
// otherwise opened for the helper through NAMEFILE and closed again when the helper returns.
// Either way the work area that was current on entry is selected again on return, and a table
// opened here leaves no variable or `BASEACTIVA` behind.
//
// A missing, damaged or refused table is not an error for the helpers: it is unavailable
// (area() is nullptr) and they answer their blank results.
#ifndef MORVENTO_BUSINESS_HELPER_TABLE_H_
#define MORVENTO_BUSINESS_HELPER_TABLE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sql/dataset.h"
#include "tables/run_context.h"
#include "xbase/area/work_area.h"

namespace morvento::business {

class HelperTable {
 public:
  // `logical_name` as `Ventas\AlicuIVA`; `alias` defaults to the table's variable name.
  HelperTable(tables::RunContext& run, std::string_view logical_name, std::string_view alias = {});
  ~HelperTable();
  HelperTable(const HelperTable&) = delete;
  HelperTable& operator=(const HelperTable&) = delete;

  // The table's work area, or nullptr when unavailable. Selecting it is the caller's business.
  xbase::WorkArea* area() const { return area_; }
  bool opened_here() const { return opened_here_; }
  // The dataset over the table, for writes that must reach the MySQL mirror: the one opened
  // here, or the caller's variable of that name while it is open; nullptr otherwise.
  std::shared_ptr<sql::Dataset> dataset() const;

 private:
  tables::RunContext& run_;
  int previous_area_;
  std::shared_ptr<sql::Dataset> previous_active_;
  std::string alias_;
  std::shared_ptr<sql::Dataset> previous_variable_;
  std::shared_ptr<sql::Dataset> dataset_;  // the dataset NAMEFILE made here, if any
  bool opened_here_ = false;
  xbase::WorkArea* area_ = nullptr;
};

// Keeps a work area's order and record and puts them back on scope exit.
class KeepPosition {
 public:
  explicit KeepPosition(xbase::WorkArea& area);
  ~KeepPosition();
  KeepPosition(const KeepPosition&) = delete;
  KeepPosition& operator=(const KeepPosition&) = delete;

 private:
  xbase::WorkArea& area_;
  int order_;
  std::uint32_t record_;
  bool at_end_;
};

// Finds the record whose text field `field` equals `key` (trailing blanks aside): a seek in
// `tag` when the table has it, else a scan in natural order. The order is left on `tag`.
bool FindByKey(xbase::WorkArea& area, std::string_view tag, std::string_view field,
               std::string_view key);

}  // namespace morvento::business

#endif  // MORVENTO_BUSINESS_HELPER_TABLE_H_
