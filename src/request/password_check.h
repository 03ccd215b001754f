// `passHpv`: checks a password typed by a remote user against the business system's own
// system password (VALIDPASSHPV).
//
// The system password is stored in `Principa\Parametr` field `PNUDENE` as 18 digits, three per
// character (ARMACLAVE decodes them). The typed `value` is trimmed and upper-cased; the
// stored password is trimmed but not upper-cased, so one holding lower-case letters can never
// be matched. A stored password that is not 18 digits, that decodes to a control character,
// or that is empty matches nothing: an installation without a proper password must not
// accept whatever decodes from blanks.
//
// Answers "{\"result\" : \"OK\"}" or "{\"result\" : \"ERROR\"}", each followed by CR LF.
#ifndef MORVENTO_REQUEST_PASSWORD_CHECK_H_
#define MORVENTO_REQUEST_PASSWORD_CHECK_H_

#include <optional>
#include <string>
#include <string_view>

#include "request/request_state.h"

namespace morvento::request {

// The system password of the stored digits; nothing when they hold no usable password.
std::optional<std::string> SystemPassword(std::string_view stored_digits);

// Whether a typed text matches the stored digits.
bool PasswordMatches(std::string_view stored_digits, std::string_view typed);

// Reads `value` (a missing member raises the request object's error) and sets the answer.
void ValidPassHpv(RequestState& state);  // VALIDPASSHPV

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_PASSWORD_CHECK_H_
