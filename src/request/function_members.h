// Reading the members of a `function` request, the way every business function reads them:
//
//   required members   absent: the runtime's "Structure Member does not exist" error, which
//                      ends the run with its error report (the response file stays empty)
//   `suc`, `pv`        for the handlers that change the run's branch and point of sale: a
//                      text replaces `SUC` / `PV`, null leaves the run's value as it is
//   defaulted members  `suc` "00" and `pv` "5120" when absent or empty, `numemp` three
//                      blanks when absent (the account statement and the collections list)
#ifndef MORVENTO_REQUEST_FUNCTION_MEMBERS_H_
#define MORVENTO_REQUEST_FUNCTION_MEMBERS_H_

#include <string>
#include <string_view>

#include "request/request_state.h"
#include "xbase/core/date.h"
#include "xbase/core/value.h"

namespace morvento::request {

// The member's value; raises the runtime's error when the request has no such member.
const xbase::Value& RequiredMember(const RequestState& state, std::string_view name);

// A required text member; a value of another type raises an argument error.
std::string RequiredText(const RequestState& state, std::string_view name);

// A required date member written "yyyy-mm-dd" (what follows the tenth character is ignored;
// a text that is no date gives the empty date, JSONTODATE).
xbase::Date RequiredDate(const RequestState& state, std::string_view name);

// The run's `SUC`, `PV` and `USER` from the required members `suc`, `pv` and `user`: a text
// replaces the run's value, null keeps it.
void SetRunBranchPointAndUser(RequestState& state);

// The defaulted members: "00", "5120", and three blanks.
inline constexpr std::string_view kDefaultBranch = "00";
inline constexpr std::string_view kDefaultPointOfSale = "5120";
inline constexpr std::string_view kDefaultCompany = "   ";
std::string BranchOrDefault(const RequestState& state);
std::string PointOfSaleOrDefault(const RequestState& state);
xbase::Value CompanyOrDefault(const RequestState& state);

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_FUNCTION_MEMBERS_H_
