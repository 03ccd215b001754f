// One run from the request file to the response file (GENERAREPORTE):
//
//   1. the log file "Morvento.Log" exists       8. drive check: Ventas\Facturas reachable,
//   2. empty log text                              else map the drive and try again
//   3. no argument: log "P1 es Nil.", stop       9. SQL start-up and start-up parameters
//   4. process settings                         10. default answer
//   5. run-wide values                          11. request file missing: its answer
//   6. response file created (pos -> res)       12. parse, re-read USERPATH, USER, dispatch
//   7. CLAVE.CFG read                           13. answer written; 14. log text appended
//
// Failures of guarded steps end as log lines and fixed answers; anything else propagates to
// the program entry, which writes the error report and leaves the response file empty.
#ifndef MORVENTO_REQUEST_REQUEST_CYCLE_H_
#define MORVENTO_REQUEST_REQUEST_CYCLE_H_

#include <optional>
#include <string>

#include "request/request_state.h"

namespace morvento::request {

inline constexpr const char* kLogFileName = "Morvento.Log";

// The drive-mapping command line when CLAVE.CFG gives none: `net use F:` with the share, the
// account and its password of the section [Drive] of "Borvel.Ini" in the working folder
// (keys Server, Share, User, Password: installation values).
std::string BuiltInDriveCommand(tables::RunContext& run);

// Runs the cycle for the request path `p1` (nothing: the program got no argument).
void GenerarReporte(RequestState& state, const std::optional<std::string>& p1);

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_REQUEST_CYCLE_H_
