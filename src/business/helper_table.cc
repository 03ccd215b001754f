/*
 * Gives helpers scoped access to a table. The constructor reuses a work area already open under
 * the alias, or opens the table quietly through NameFile. Either way it remembers the selected
 * area and `BASEACTIVA`, and when opening it also remembers the alias's table variable. The
 * destructor closes only what was opened here and puts those values back. KeepPosition saves
 * order, record number and end-of-file state and restores them on destruction. FindByKey seeks in
 * a tag or falls back to a natural-order scan.
 */
#include "business/helper_table.h"

#include <exception>

#include "tables/my_dbf_dataset.h"
#include "tables/name_file.h"
#include "tables/table_opener.h"
#include "xbase/core/text.h"

namespace morvento::business {

HelperTable::HelperTable(tables::RunContext& run, std::string_view logical_name,
                         std::string_view alias)
    : run_(run),
      previous_area_(run.areas().current_number()),
      previous_active_(run.base_activa),
      alias_(alias.empty() ? tables::TableVariableName(logical_name) : xbase::Upper(alias)) {
  area_ = run_.areas().Find(alias_);
  // A caller's open area is used as it is; opened_here_ stays false, so the destructor closes
  // nothing.
  if (area_ != nullptr) return;
  // Saved before opening so the destructor, or a failed open, can put the caller's variable back.
  previous_variable_ = run_.TableVariable(alias_);
  try {
    tables::OpenOptions options;
    options.alias = alias_;
    options.quiet = true;
    const tables::TableHandle handle = tables::NameFile(run_, logical_name, options);
    dataset_ = handle.dataset;
    opened_here_ = true;
    // A dBase dataset yields its area by its own alias, and only once it is open. A null dataset
    // means a plain work area found by the alias. Any other dataset leaves area_ nullptr.
    if (auto dbf = std::dynamic_pointer_cast<tables::MyDbfDataSet>(dataset_)) {
      if (dbf->IsOpen()) area_ = run_.areas().Find(dbf->alias());
    } else if (dataset_ == nullptr) {
      area_ = run_.areas().Find(alias_);
    }
  } catch (const std::exception&) {
    // A missing or damaged table: the helper answers its blank results, and the opener's
    // half-made dataset does not stay behind in the caller's variable.
    area_ = nullptr;
    run_.SetTableVariable(alias_, previous_variable_);
    run_.base_activa = previous_active_;
  }
  // Opening may select the new area; the caller's selection is put back in every case, a failed
  // open included.
  run_.areas().Select(previous_area_);
}

HelperTable::~HelperTable() {
  if (opened_here_) {
    // A dataset made here is closed and the caller's variable restored; a plain area opened here
    // is closed by its alias.
    if (dataset_ != nullptr) {
      dataset_->Close();
      run_.SetTableVariable(alias_, previous_variable_);
    } else if (area_ != nullptr) {
      run_.areas().Close(area_->alias());
    }
    run_.base_activa = previous_active_;
  }
  run_.areas().Select(previous_area_);
}

std::shared_ptr<sql::Dataset> HelperTable::dataset() const {
  if (opened_here_) return dataset_;
  // For a borrowed table the caller's variable is returned only while it is open.
  std::shared_ptr<sql::Dataset> callers = run_.TableVariable(alias_);
  return callers != nullptr && callers->IsOpen() ? callers : nullptr;
}

KeepPosition::KeepPosition(xbase::WorkArea& area)
    : area_(area), order_(area.OrdNumber()), record_(area.RecNo()), at_end_(area.Eof()) {}

KeepPosition::~KeepPosition() {
  try {
    area_.OrdSetFocus(order_);
    // A position past the last record has no record number to go to, so it is rebuilt by going to
    // the bottom and skipping one.
    if (at_end_) {
      area_.GoBottom();
      if (!area_.Eof()) area_.Skip(1);
    } else {
      area_.GoTo(record_);
    }
  } catch (const std::exception&) {
    // The table went bad under the helper; the caller's next read meets the error itself.
  }
}

bool FindByKey(xbase::WorkArea& area, std::string_view tag, std::string_view field,
               std::string_view key) {
  const std::optional<std::size_t> position = area.FieldPos(field);
  if (!position) return false;
  const std::string wanted = xbase::RTrim(key);
  // A seek that lands on another record is rejected by comparing the field itself with trailing
  // blanks trimmed.
  if (area.OrdSetFocus(tag)) {
    return area.Seek(xbase::Value(std::string(key))) && area.FieldGet(*position).is_character() &&
           xbase::RTrim(area.FieldGet(*position).text()) == wanted;
  }
  // Without the tag the area is put in natural order and scanned.
  area.OrdSetFocus(0);
  return area.Locate([&] {
    const xbase::Value value = area.FieldGet(*position);
    return value.is_character() && xbase::RTrim(value.text()) == wanted;
  });
}

}  // namespace morvento::business
