// The `function` action (ACTIONFUNCTION): the request's `name` picks one business function.
//
// The names are compared as case-sensitive prefixes (a name matches a keyword when it begins
// with it), in the order of the table in action_function.cc; the first match runs. A missing
// name, a name that is not a text, a name that matches no keyword, or a keyword whose handler
// is not part of this program, leaves the default answer
// {"error": "No se pudo ejecutar el proceso..."}.
//
// Before the handler the run-wide business values are made (INITPUBLIC). Whatever way the
// handler leaves, errors included, every table is closed and the run's temporary tables are
// deleted (CERRAR); an error then goes on to the program entry, which reports it.
#ifndef MORVENTO_REQUEST_ACTION_FUNCTION_H_
#define MORVENTO_REQUEST_ACTION_FUNCTION_H_

#include <span>
#include <string_view>

#include "request/request_state.h"

namespace morvento::request {

// A business function: reads its members from the request (function_members.h) and writes
// the whole answer into `state.answer`.
using FunctionHandler = void (*)(RequestState& state);

struct FunctionEntry {
  std::string_view keyword;
  FunctionHandler handler;  // nullptr: not part of this program, the default answer stays
};

// The dispatch table, in the order names are tried.
std::span<const FunctionEntry> FunctionTable();

// The entry a name selects; nullptr when none matches.
const FunctionEntry* FindFunction(std::string_view name);

void ActionFunction(RequestState& state);

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_ACTION_FUNCTION_H_
