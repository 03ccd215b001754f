// The `medavalor` action: the values named by the request's `fields` of the record found by
// `find` in `table`, answered as one object (see medavalor_answer.h).
#ifndef MORVENTO_REQUEST_ACTION_MEDAVALOR_H_
#define MORVENTO_REQUEST_ACTION_MEDAVALOR_H_

#include "request/request_state.h"

namespace morvento::request {

void ActionMedaValor(RequestState& state);

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_ACTION_MEDAVALOR_H_
