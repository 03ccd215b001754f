/*
 * Answers an expression's lookups from the run's WorkAreas: field reads of the current area or of
 * a named alias, run-wide variables, a field's type and size, and the current area's position
 * flags. Lookups naming an alias first require that alias to be open, raising RuntimeError
 * otherwise. The current-area queries instead answer neutral values when the selected number has
 * no open area.
 */
#include <cstdint>

#include "xbase/area/work_area_resolver.h"

#include "xbase/area/keep_selection.h"
#include "xbase/core/runtime_error.h"

namespace morvento::xbase {

namespace {

[[noreturn]] void NoSuchAlias(std::string_view alias) {
  throw RuntimeError("Alias does not exist", "BASE", std::string(alias), 1002);
}

}  // namespace

// Raises RuntimeError with code 1002 under "BASE" for an alias that no open area carries.
WorkArea& WorkAreaResolver::RequireArea(std::string_view alias) {
  WorkArea* area = areas_.Find(alias);
  if (area == nullptr) NoSuchAlias(alias);
  return *area;
}

bool WorkAreaResolver::ReadField(std::string_view name, Value& out) {
  return areas_.ReadField(name, out);
}

// An unknown alias raises here, while an unknown field of an open alias still answers false
// through WorkAreas.
bool WorkAreaResolver::ReadAliasField(std::string_view alias, std::string_view name, Value& out) {
  RequireArea(alias);
  return areas_.ReadAliasField(alias, name, out);
}

void WorkAreaResolver::WithArea(std::string_view alias, const std::function<void()>& body) {
  RequireArea(alias);
  // keep is constructed before the alias is selected, so it is made while the caller's selection
  // is still in force.
  const KeepSelection keep(areas_);
  areas_.Select(alias);
  body();
}

bool WorkAreaResolver::ReadVariable(std::string_view name, Value& out) {
  // An empty reader answers false for every name.
  return variables_ && variables_(name, out);
}

std::optional<FieldShape> WorkAreaResolver::DescribeField(std::string_view alias,
                                                          std::string_view name) {
  // An empty alias means the current area. An unknown area or field gives nullopt rather than an
  // error.
  WorkArea* area = alias.empty() ? areas_.current() : areas_.Find(alias);
  if (area == nullptr) return std::nullopt;
  const auto pos = area->FieldPos(name);
  if (!pos) return std::nullopt;
  const DbfField& field = area->table().fields()[*pos];
  return FieldShape{field.type, field.length, field.decimals};
}

bool WorkAreaResolver::Deleted() {
  WorkArea* area = areas_.current();
  return area != nullptr && area->Deleted();
}

std::int64_t WorkAreaResolver::RecNo() {
  WorkArea* area = areas_.current();
  return area == nullptr ? 0 : area->RecNo();
}

std::int64_t WorkAreaResolver::RecCount() {
  WorkArea* area = areas_.current();
  return area == nullptr ? 0 : area->RecCount();
}

// With no current area, Eof and Bof answer true, Deleted and Found false, and RecNo and RecCount
// 0.
bool WorkAreaResolver::Eof() {
  WorkArea* area = areas_.current();
  return area == nullptr || area->Eof();
}

bool WorkAreaResolver::Bof() {
  WorkArea* area = areas_.current();
  return area == nullptr || area->Bof();
}

bool WorkAreaResolver::Found() {
  WorkArea* area = areas_.current();
  return area != nullptr && area->Found();
}

}  // namespace morvento::xbase
