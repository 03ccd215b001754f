// `HabilOnLine`: a supervisor approves or rejects, from afar, an operation that waits for his
// consent (HABILONLINE). The pending request is a record of `Ventas\Exedo` (tag "Webid" on the
// request's numeric id `EWEBID`), with a copy in the MySQL table `ventas_exedojsn` whose
// `KeyId` is that id.
//
// The decision is taken under the record's lock: the record is locked first (which reads it
// again), and only then tested. A request counts as already processed when its customer field
// `ECLI` is blank (the desktop program blanks it when it takes the answer) or when it has been
// answered (`EHizo`) and not yet taken: of two supervisors answering at once, exactly one
// decides. The dBase record holds the decision (`EHabi`, `EHizo`, `EFor`); the MySQL copy is
// marked afterwards, and a failure there is logged without undoing the decision.
//
// A user may decide when he is not selective (`USELHABI` of `Principa\Users`; no row: not
// selective) or when CHECKUSERHABI finds his flag for the request's kind.
//
// Answer: {"result": "<result>", "id": "<id>", "habionline": "<message>"} CR LF, the texts
// escaped; a lock that cannot be had answers the default error answer.
#ifndef MORVENTO_REQUEST_REMOTE_ENABLEMENT_H_
#define MORVENTO_REQUEST_REMOTE_ENABLEMENT_H_

#include <string>
#include <string_view>

#include "request/request_state.h"

namespace morvento::request {

// The flag field of `Principa\UserAtri` that enables a kind of request ("UHLIS" for "LIS..."),
// or empty when the kind is none of the known ones. Kinds compare as prefixes, in a fixed order.
std::string EnablementFlag(std::string_view kind);

// CHECKUSERHABI: whether `user`'s row of `Principa\UserAtri` has the flag of `kind` set.
bool CheckUserHabi(tables::RunContext& run, const std::string& user, std::string_view kind);

// Reads `result`, `id`, `suc`, `pv` and `user` (a missing member, or an `id` that is not text,
// raises) and sets the answer.
void HabilOnLine(RequestState& state);  // HABILONLINE

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_REMOTE_ENABLEMENT_H_
