// The date functions of the standard library. Text forms follow the run's date settings; the
// empty date gives 0 for its parts and empty names.
#include <array>
#include <cstdint>

#include "xbase/expr/expr_arguments.h"
#include "xbase/expr/expr_standard_functions.h"

namespace morvento::xbase {

namespace {

using Args = std::span<const Value>;
using Shapes = std::span<const ArgShape>;

// CDOW indexes this table by day_of_week() - 1, so a weekday of 1 names Sunday and 7 names
// Saturday.
constexpr std::array<const char*, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Builds the numeric result of the part functions, with the same -1 and 0 that their registered
// shape rule ExprShape::Numeric(-1, 0) declares.
Value Whole(std::int64_t n) { return Value(Numeric{static_cast<double>(n), -1, 0}); }

Value DtoS(CallContext&, Args values) { return Value(Dtos(Arguments("DTOS", values).DateAt(0))); }

Value DtoC(CallContext& context, Args values) {
  return Value(Dtoc(Arguments("DTOC", values).DateAt(0), context.resolver.settings().dates));
}

Value CtoD(CallContext& context, Args values) {
  return Value(Ctod(Arguments("CTOD", values).Text(0), context.resolver.settings().dates));
}

Value StoD(CallContext&, Args values) {
  Arguments a("STOD", values);
  // With no argument, or a NIL one, STOD gives the empty date instead of raising, which is why it
  // is registered with zero to one arguments.
  return Value(a.Given(0) ? Stod(a.Text(0)) : Date());
}

// DATE and TIME both read the resolver's clock rather than asking the system, so they answer
// whatever that clock holds.
Value Today(CallContext& context, Args) { return Value(DateOf(context.resolver.clock().Now())); }

Value Time(CallContext& context, Args) { return Value(TimeText(context.resolver.clock().Now())); }

// Makes a function body from a plain part extractor: the template parameter fixes the extractor at
// compile time and the captured name labels argument errors. An empty date gives 0 without calling
// the extractor.
template <int (*kPart)(Date)>
FunctionEntry::Body DatePart(const char* name) {
  return [name](CallContext&, Args values) {
    const Date d = Arguments(name, values).DateAt(0);
    return Whole(d.empty() ? 0 : kPart(d));
  };
}

int YearOf(Date d) { return d.year(); }
int MonthOf(Date d) { return d.month(); }
int DayOf(Date d) { return d.day(); }
int WeekdayOf(Date d) { return d.day_of_week(); }

Value CDow(CallContext&, Args values) {
  const Date d = Arguments("CDOW", values).DateAt(0);
  // The empty date is tested before indexing, so its weekday never reaches the name table.
  return Value(d.empty() ? "" : kDayNames[static_cast<std::size_t>(d.day_of_week() - 1)]);
}

Value CMonth(CallContext&, Args values) {
  const Date d = Arguments("CMONTH", values).DateAt(0);
  return Value(d.empty() ? "" : kMonthNames[static_cast<std::size_t>(d.month() - 1)]);
}

}  // namespace

// Registers each date function with its minimum and maximum argument counts. DTOC, CDOW and CMONTH
// get no shape rule, so their result size is known only by evaluating them. DTOS and TIME declare
// eight characters.
void RegisterDateFunctions(FunctionTable& t) {
  const auto date = [](Shapes) { return ExprShape::Date(); };
  const auto number = [](Shapes) { return ExprShape::Numeric(-1, 0); };
  t.Register("DTOS", 1, 1, DtoS, [](Shapes) { return ExprShape::Character(8); });
  t.Register("DTOC", 1, 1, DtoC);
  t.Register("CTOD", 1, 1, CtoD, date);
  t.Register("STOD", 0, 1, StoD, date);
  t.Register("DATE", 0, 0, Today, date);
  t.Register("TIME", 0, 0, Time, [](Shapes) { return ExprShape::Character(8); });
  t.Register("YEAR", 1, 1, DatePart<YearOf>("YEAR"), number);
  t.Register("MONTH", 1, 1, DatePart<MonthOf>("MONTH"), number);
  t.Register("DAY", 1, 1, DatePart<DayOf>("DAY"), number);
  t.Register("DOW", 1, 1, DatePart<WeekdayOf>("DOW"), number);
  t.Register("CDOW", 1, 1, CDow);
  t.Register("CMONTH", 1, 1, CMonth);
}

}  // namespace morvento::xbase
