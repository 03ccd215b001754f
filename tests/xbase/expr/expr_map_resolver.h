// A resolver for the expression tests: work areas and run-wide values held in maps, so a test
// states the record an expression sees in a few lines.
#ifndef MORVENTO_TESTS_XBASE_EXPR_MAP_RESOLVER_H_
#define MORVENTO_TESTS_XBASE_EXPR_MAP_RESOLVER_H_

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "xbase/core/runtime_error.h"
#include "xbase/core/text.h"
#include "xbase/expr/expr_error.h"
#include "xbase/expr/expr_expression.h"
#include "xbase/expr/expr_resolver.h"
#include "xbase/expr/expr_standard_functions.h"

namespace morvento::xbase::testing {

// One work area: field values and their shapes, each keyed by the field's name, plus the
// record-state values the resolver reports for the area. A new area reads as record 1 of 1, not
// deleted, with every flag false.
struct MapArea {
  std::map<std::string, Value> fields;
  std::map<std::string, FieldShape> shapes;
  bool deleted = false;
  std::int64_t recno = 1;
  std::int64_t reccount = 1;
  bool eof = false;
  bool bof = false;
  bool found = false;

  // Stores the value and the shape under the same name, replacing any earlier entry. It returns
  // the area so that calls can be chained.
  MapArea& Field(const std::string& name, Value value, FieldShape shape) {
    fields[name] = std::move(value);
    shapes[name] = shape;
    return *this;
  }
};

class MapResolver : public ExprResolver {
 public:
  // The fixed clock pins the moment that date and time functions see, so their results repeat from
  // run to run.
  MapResolver() : clock_(platform::CivilTime{2024, 3, 15, 9, 5, 7}) {}

  std::map<std::string, MapArea> areas;
  std::map<std::string, Value> variables;
  // The alias of the selected area. ReadField, the record-state queries and DescribeField with an
  // empty alias all read the area named here.
  std::string current;
  ExprSettings expr_settings;
  platform::FixedClock clock_;

  MapArea& Area(const std::string& alias) { return areas[alias]; }

  // Returns false when the current area or the field is missing. The name is looked up exactly as
  // it is passed in.
  bool ReadField(std::string_view name, Value& out) override {
    auto area = areas.find(current);
    if (area == areas.end()) return false;
    auto it = area->second.fields.find(std::string(name));
    if (it == area->second.fields.end()) return false;
    out = it->second;
    return true;
  }
  // Unlike ReadField, an unknown alias throws here through Open. Only a missing field gives false.
  bool ReadAliasField(std::string_view alias, std::string_view name, Value& out) override {
    MapArea& area = Open(alias);
    auto it = area.fields.find(std::string(name));
    if (it == area.fields.end()) return false;
    out = it->second;
    return true;
  }
  // Open runs before `current` changes, so an unknown alias throws while the old selection is
  // still in place. The previous alias is restored both on normal return and when the body throws
  // (catch, restore, rethrow), so a failing body leaves the selection as it was.
  void WithArea(std::string_view alias, const std::function<void()>& body) override {
    Open(alias);
    const std::string previous = current;
    current = std::string(alias);
    try {
      body();
    } catch (...) {
      current = previous;
      throw;
    }
    current = previous;
  }
  bool ReadVariable(std::string_view name, Value& out) override {
    auto it = variables.find(std::string(name));
    if (it == variables.end()) return false;
    out = it->second;
    return true;
  }
  // An empty alias means the current area. A missing area or field gives nullopt, never an error.
  std::optional<FieldShape> DescribeField(std::string_view alias, std::string_view name) override {
    auto area = areas.find(alias.empty() ? current : std::string(alias));
    if (area == areas.end()) return std::nullopt;
    auto it = area->second.shapes.find(std::string(name));
    if (it == area->second.shapes.end()) return std::nullopt;
    return it->second;
  }
  // These queries go through CurrentOr, which uses operator[]. An unknown current alias therefore
  // creates an empty area with the defaults instead of failing.
  bool Deleted() override { return CurrentOr().deleted; }
  std::int64_t RecNo() override { return CurrentOr().recno; }
  std::int64_t RecCount() override { return CurrentOr().reccount; }
  bool Eof() override { return CurrentOr().eof; }
  bool Bof() override { return CurrentOr().bof; }
  bool Found() override { return CurrentOr().found; }
  const ExprSettings& settings() const override { return expr_settings; }
  const platform::Clock& clock() const override { return clock_; }

 private:
  // Throws a RuntimeError of subsystem "BASE" whose operation is the alias itself.
  MapArea& Open(std::string_view alias) {
    auto it = areas.find(std::string(alias));
    if (it == areas.end()) {
      throw RuntimeError("Alias does not exist", "BASE", std::string(alias), 1002);
    }
    return it->second;
  }
  MapArea& CurrentOr() { return areas[current]; }
};

// A value written compactly for comparing in tables: "C:text", "N:12.5", "D:20240131",
// "L:T", "U:".
inline std::string Show(const Value& v) {
  // %.12g keeps at most 12 significant digits and drops trailing zeros, so 12.50 shows as "N:12.5"
  // and 1234.5*2 as "N:2469".
  char buf[64];
  switch (v.type()) {
    case Value::Type::kCharacter:
      return "C:" + v.text();
    case Value::Type::kNumeric:
      std::snprintf(buf, sizeof buf, "N:%.12g", v.number());
      return buf;
    case Value::Type::kDate:
      return "D:" + Dtos(v.date());
    case Value::Type::kLogical:
      return v.logical() ? "L:T" : "L:F";
    // Every other type shows as its type letter and a colon with no value. NIL, for example, shows
    // as "U:".
    default:
      return std::string(1, v.type_letter()) + ":";
  }
}

}  // namespace morvento::xbase::testing

#endif  // MORVENTO_TESTS_XBASE_EXPR_MAP_RESOLVER_H_
