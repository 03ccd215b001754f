// What an expression sees of the world: the fields of the current work area and of other areas
// by alias, the run-wide named values, the record position of the current area, the clock and
// the switches that change how texts and dates behave. The work-area layer implements it; the
// evaluator only ever reads through it, so an expression text from a client can read data but
// has no way to change a record, a run-wide value or anything outside.
//
// Names reach the resolver upper-cased (field names, aliases and run-wide names are looked up
// without regard to case).
#ifndef MORVENTO_XBASE_EXPR_EXPR_RESOLVER_H_
#define MORVENTO_XBASE_EXPR_EXPR_RESOLVER_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/clock.h"
#include "xbase/core/date.h"
#include "xbase/core/value.h"

namespace morvento::xbase {

// The switches of the run that change what operators and functions answer.
struct ExprSettings {
  DateSettings dates = DateSettings::Process();
  // Exact mode: `=` and the ordering operators compare texts in full, trailing blanks ignored,
  // instead of by the prefix rule.
  bool exact = false;
  // Deleted records are hidden from every read; RECCOUNT() still counts them.
  bool deleted_hidden = true;
  // The NULL rule of VFP tables: a function or an arithmetic or comparing operator given NULL
  // (the NIL a nullable field reads as) answers NULL, except the functions made to look at
  // NULL (ISNULL, NVL ...). Set where values come from a table's fields, for the keys of its
  // index: the key of UPPER(region) is the NULL key when REGION is NULL. The tables of the
  // desktop program have no NULL, so nothing changes for them.
  bool nulls_propagate = false;
};

// Type letter (the DBF field type: C, N, F, D, L, M, I, B, Y) and size of a field. The value a
// binary number field (I, B, Y) reads as should carry no width (Numeric::width -1), so that
// STR() shows it in the default ten places, as the key STR(orderid) expects.
struct FieldShape {
  char type = 'C';
  int width = 0;
  int decimals = 0;
};

class ExprResolver {
 public:
  virtual ~ExprResolver() = default;

  // The field `name` of the current record: true and `out` set, or false when the current area
  // has no such field (or no area is selected).
  virtual bool ReadField(std::string_view name, Value& out) = 0;
  // The field `name` of the current record of the area `alias`. Raises RuntimeError when no
  // area has that alias; false when the area has no such field.
  virtual bool ReadAliasField(std::string_view alias, std::string_view name, Value& out) = 0;
  // Runs `body` with the area `alias` selected and selects the previous area again afterwards,
  // also when `body` throws. Raises RuntimeError when no area has that alias.
  virtual void WithArea(std::string_view alias, const std::function<void()>& body) = 0;
  // The run-wide named value `name`: true and `out` set, or false when it does not exist.
  virtual bool ReadVariable(std::string_view name, Value& out) = 0;

  // The type and size of a field without reading a record (for the result type of index key
  // expressions). `alias` empty means the current area. Nothing when there is no such field.
  virtual std::optional<FieldShape> DescribeField(std::string_view alias,
                                                  std::string_view name) = 0;

  // The position of the current area, as DELETED(), RECNO(), RECCOUNT(), EOF(), BOF() and
  // FOUND() answer. Without a selected area: false, 0, 0, true, true, false.
  virtual bool Deleted() = 0;
  virtual std::int64_t RecNo() = 0;
  virtual std::int64_t RecCount() = 0;
  virtual bool Eof() = 0;
  virtual bool Bof() = 0;
  virtual bool Found() = 0;

  virtual const ExprSettings& settings() const = 0;
  virtual const platform::Clock& clock() const = 0;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_EXPR_EXPR_RESOLVER_H_
