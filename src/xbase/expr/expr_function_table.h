// The table of functions an expression may call. The standard library (expr_standard_functions.h)
// fills it with functions that only read; the layers above add the system's own public
// functions to their copy. The table is an object the caller owns and passes to the compiler;
// compiled expressions keep the table alive through a shared pointer.
//
// Calls are matched without regard to case; a call spelled with at least four letters also
// finds the one function whose name begins with them (SUBS for SUBSTR, TRAN for TRANSFORM), as
// dBase programs are used to.
#ifndef MORVENTO_XBASE_EXPR_EXPR_FUNCTION_TABLE_H_
#define MORVENTO_XBASE_EXPR_EXPR_FUNCTION_TABLE_H_

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "xbase/core/value.h"
#include "xbase/expr/expr_resolver.h"
#include "xbase/expr/expr_shape.h"

namespace morvento::xbase {

class FunctionTable;

// What a function sees besides its arguments.
struct CallContext {
  ExprResolver& resolver;
  const FunctionTable& functions;
  // How many expression texts are being evaluated inside one another (TYPE() evaluates its
  // argument); bounded so that a text that names itself cannot recurse without end.
  int nesting = 0;
};

// An argument as seen when inferring a result type without a record: its shape, and its value
// when the argument is a literal (STR(n, 5) has width 5 whatever n is).
struct ArgShape {
  ExprShape shape;
  const Value* constant = nullptr;
};

struct FunctionEntry {
  using Body = std::function<Value(CallContext&, std::span<const Value>)>;
  using ShapeRule = std::function<ExprShape(std::span<const ArgShape>)>;

  std::string name;  // upper case
  int min_args = 0;
  int max_args = 0;  // kAnyCount: no limit
  Body body;
  ShapeRule shape;  // empty: the result type is not known without evaluating
  // True for functions that only compute from their arguments and the resolver's reads;
  // TYPE() evaluates a text only when every function in it is a reader.
  bool reader = true;

  static constexpr int kAnyCount = -1;
};

class FunctionTable {
 public:
  // Adds `definition`, replacing a function of the same name.
  void Register(FunctionEntry definition);
  // Adds a reader function.
  void Register(std::string name, int min_args, int max_args, FunctionEntry::Body body,
                FunctionEntry::ShapeRule shape = {});
  // The function called `name` (any case, or an abbreviation of four letters or more that fits
  // exactly one function); nullptr when there is none.
  std::shared_ptr<const FunctionEntry> Find(std::string_view name) const;

 private:
  std::map<std::string, std::shared_ptr<const FunctionEntry>, std::less<>> functions_;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_EXPR_EXPR_FUNCTION_TABLE_H_
