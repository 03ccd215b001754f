#include <cstdint>

#include "tables/medavalore.h"

#include "tables/table_opener.h"
#include "xbase/area/keep_selection.h"
#include "xbase/core/runtime_error.h"
#include "xbase/core/scope_exit.h"
#include "xbase/core/text.h"

namespace morvento::tables {

namespace {

using xbase::Value;

// The value a lookup answers for a field of type `type` when the key is not found.
Value NotFoundValue(char type, const Value& len) {
  switch (type) {
    case 'N':
    case 'F':
    case 'I':
    case 'B':
    case 'Y':
    case 'D':
      return len;
    case 'L':
      return Value(false);
    default:
      return len.is_numeric()
                 ? Value(std::string(
                       static_cast<std::size_t>(std::max(0.0, std::min(len.number(), 65535.0))),
                       ' '))
                 : Value(std::string());
  }
}

xbase::WorkArea& OpenOrSelect(RunContext& run, const std::string& alias, const Value& folder) {
  if (!run.areas().IsOpen(alias) && folder.is_character()) {
    if (!IsSafeTableLocation(folder.text(), alias)) {
      throw xbase::RuntimeError("Table outside the base folder", "BASE",
                                folder.text() + "\\" + alias, 2001);
    }
    const std::string logical = folder.text() + "\\" + alias;
    const std::string path = run.Resolve(PhysicalPath(run, logical) + ".DBF");
    if (run.areas().Use(path, alias, xbase::ShareMode::kShared) == nullptr) {
      throw xbase::RuntimeError("Open refused", "DBFCDX", logical, 1001);
    }
  }
  if (!run.areas().Select(alias)) {
    throw xbase::RuntimeError("Alias does not exist", "BASE", alias, 1002);
  }
  return run.areas().Current();
}

Value FieldLookup(RunContext& run, xbase::WorkArea& area, const std::string& alias,
                  const Value& fields, bool found, const Value& len) {
  if (fields.is_character()) {
    if (found) return area.FieldGet(xbase::AllTrim(fields.text()));
    const auto pos = area.FieldPos(xbase::AllTrim(fields.text()));
    if (!pos) throw xbase::RuntimeError("Variable does not exist", "BASE", fields.text(), 1003);
    return NotFoundValue(area.table().fields()[*pos].type, len);
  }
  auto values = std::make_shared<xbase::ValueArray>();
  for (const Value& entry : fields.array()) {
    const Value v = run.Evaluate(alias + "->" + (entry.is_character() ? entry.text() : ""));
    // Not found, the area stands on its blank end-of-file record: the value's kind is the
    // kind of the entry.
    values->push_back(found ? v : NotFoundValue(v.type_letter(), len));
  }
  return Value(values);
}

}  // namespace

Value MedaValorE(RunContext& run, const Value& table, const Value& order, const Value& fields,
                 const Value& key, Value len, const Value& folder) {
  if (len.is_nil() && key.is_character()) len = Value(static_cast<std::int64_t>(key.text().size()));
  if (!table.is_character())
    throw xbase::RuntimeError("Argument error", "BASE", "MEDAVALORE", 1001);
  const std::string alias = xbase::Upper(xbase::AllTrim(table.text()));
  // The lookup leaves the caller's area selected and the table on its previous order.
  const xbase::KeepSelection keep(run.areas());
  xbase::WorkArea& area = OpenOrSelect(run, alias, folder);
  const int previous_order = area.OrdNumber();
  const bool change_order = order.is_character();
  if (change_order) area.OrdSetFocus(xbase::AllTrim(order.text()));
  const xbase::ScopeExit restore_order([&] {
    if (change_order) area.OrdSetFocus(previous_order);
  });
  const bool found = area.Seek(key);
  return FieldLookup(run, area, alias, fields, found, len);
}

void RegisterMedaValorE(RunContext& run) {
  xbase::FunctionEntry definition;
  definition.name = "MEDAVALORE";
  definition.min_args = 4;
  definition.max_args = 6;
  // It opens a table below the base folder and leaves it open for later lookups, so TYPE()
  // must not run it on its own.
  definition.reader = false;
  definition.body = [&run](xbase::CallContext&, std::span<const Value> args) {
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : Value(); };
    return MedaValorE(run, arg(0), arg(1), arg(2), arg(3), arg(4), arg(5));
  };
  run.functions()->Register(std::move(definition));
}

}  // namespace morvento::tables
