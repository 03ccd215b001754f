/*
 * Keeps the run's open work areas in a map keyed by area number, with the current number and the
 * settings each area holds by reference. Use settles the alias, opens the table, places it in the
 * lowest free number, opens its production index and selects it. Close, CloseCurrent and CloseAll
 * flush each buffer before destroying the area. The field readers serve the expression resolver
 * and answer false rather than raising for an unknown area or field.
 */
#include "xbase/area/work_areas.h"

#include "platform/windows_path.h"
#include "xbase/core/text.h"
#include "xbase/dbf/table_error.h"
#include "xbase/expr/expr_standard_functions.h"

namespace morvento::xbase {

WorkAreas::WorkAreas(const TableContext& context) : context_(context) {
  // Index keys can call the standard functions until SetKeyFunctions replaces them.
  settings_.key_functions = MakeStandardFunctionTable();
}

WorkAreas::~WorkAreas() {
  try {
    CloseAll();
  } catch (...) {
    // Closing drops the files anyway; a destructor must not throw.
  }
}

// Example: "data\\Clients.dbf" gives "Clients", then "CLIENTS". A name whose only dot leads, such
// as ".dbf", keeps it because dot must be above 0.
std::string WorkAreas::DefaultAlias(const std::string& path) {
  std::string name =
      path.substr(path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1);
  const auto dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return Upper(name);
}

// The map walks numbers in ascending order and stops at the first gap: areas {1,2,4} give 3, {2,3}
// give 1.
int WorkAreas::LowestFree() const {
  int number = 1;
  for (const auto& [used, area] : areas_) {
    if (used != number) break;
    ++number;
  }
  return number;
}

WorkArea* WorkAreas::Use(const std::string& path, std::string_view alias, ShareMode mode,
                         bool read_only) {
  // Cleared on every call, so it reports only this call's refusal. A raised error leaves it false.
  net_error_ = false;
  const std::string name = alias.empty() ? DefaultAlias(path) : Upper(alias);
  // The alias is checked before the file is opened, so a clash opens nothing.
  if (Find(name) != nullptr) throw TableError("Alias already in use", name, kTableOpenError);
  auto table = DbfTable::Open(context_, path, mode, read_only);
  if (table == nullptr) {
    net_error_ = true;
    return nullptr;
  }
  const int number = LowestFree();
  // The area keeps a reference to settings_, so later switches such as deleted_hidden reach areas
  // already open.
  auto area = std::make_unique<WorkArea>(number, name, std::move(table), settings_);
  // If this raises, the area is destroyed before being registered and the selection stays
  // unchanged.
  area->OpenProductionIndex();
  WorkArea* opened = area.get();
  areas_[number] = std::move(area);
  current_ = number;
  return opened;
}

bool WorkAreas::Select(std::string_view alias) {
  WorkArea* area = Find(alias);
  if (area == nullptr) return false;
  current_ = area->number();
  return true;
}

// The number need not be open; current() then answers nullptr.
void WorkAreas::Select(int number) { current_ = number == 0 ? LowestFree() : number; }

WorkArea* WorkAreas::current() { return Find(current_); }

WorkArea& WorkAreas::Current() {
  WorkArea* area = current();
  if (area == nullptr) {
    throw TableError("Work area not in use", std::to_string(current_), kTableNotOpen);
  }
  return *area;
}

WorkArea* WorkAreas::Find(std::string_view alias) {
  for (auto& [number, area] : areas_) {
    if (platform::NamesEqualIgnoringCase(area->alias(), alias)) return area.get();
  }
  return nullptr;
}

WorkArea* WorkAreas::Find(int number) {
  const auto it = areas_.find(number);
  return it == areas_.end() ? nullptr : it->second.get();
}

// An unknown alias does nothing. current_ is not moved, so closing the selected area leaves the
// selection on an empty number.
void WorkAreas::Close(std::string_view alias) {
  if (WorkArea* area = Find(alias)) {
    const int number = area->number();
    area->Flush();
    areas_.erase(number);
  }
}

void WorkAreas::CloseCurrent() {
  if (WorkArea* area = current()) {
    area->Flush();
    areas_.erase(current_);
  }
}

void WorkAreas::CloseAll() {
  // Every area is closed even when flushing one of them fails; the first failure is reported.
  std::exception_ptr failure;
  for (auto& [number, area] : areas_) {
    try {
      area->Flush();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  areas_.clear();
  // After CloseAll, area 1 is selected.
  current_ = 1;
  if (failure) std::rethrow_exception(failure);
}

void WorkAreas::CommitAll() {
  // The first Commit that raises stops the walk; later areas are not committed.
  for (auto& [number, area] : areas_) area->Commit();
}

bool WorkAreas::ReadField(std::string_view name, Value& out) {
  WorkArea* area = current();
  if (area == nullptr) return false;
  const auto index = area->FieldPos(name);
  if (!index) return false;
  out = area->FieldGet(*index);
  return true;
}

bool WorkAreas::ReadAliasField(std::string_view alias, std::string_view name, Value& out) {
  WorkArea* area = Find(alias);
  if (area == nullptr) return false;
  const auto index = area->FieldPos(name);
  if (!index) return false;
  out = area->FieldGet(*index);
  return true;
}

}  // namespace morvento::xbase
