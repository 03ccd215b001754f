// The `browse` action (ACTIONBROWSE): the requested fields of every record of a table that
// satisfies the request's filter, one JSON object per line, each ended by CR LF, with no
// enclosing array and no comma between rows.
#ifndef MORVENTO_REQUEST_ACTION_BROWSE_H_
#define MORVENTO_REQUEST_ACTION_BROWSE_H_

#include "request/request_state.h"

namespace morvento::request {

void ActionBrowse(RequestState& state);

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_ACTION_BROWSE_H_
