// The business functions of the reports, as the `function` action calls them: each reads its
// members from the request (`suc`, `pv` and `numemp` with their defaults) and answers through
// the report.
#ifndef MORVENTO_REQUEST_REPORT_FUNCTIONS_H_
#define MORVENTO_REQUEST_REPORT_FUNCTIONS_H_

#include "request/request_state.h"

namespace morvento::request {

// extractoCliente: `codigo`, `desde`, `hasta` required.
void ExtractoClienteFunction(RequestState& state);
// cobranzasEfectuadas: `desde`, `hasta` required.
void CobranzasEfectuadasFunction(RequestState& state);

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_REPORT_FUNCTIONS_H_
