// The `generaPDF` business function: the PDF of the voucher the request's `codigo` names.
#ifndef MORVENTO_REQUEST_FUNCTION_GENERA_PDF_H_
#define MORVENTO_REQUEST_FUNCTION_GENERA_PDF_H_

#include "request/request_state.h"

namespace morvento::request {

// A request without a text `codigo` is answered as a blank code is.
void FunctionGeneraPdf(RequestState& state);

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_FUNCTION_GENERA_PDF_H_
