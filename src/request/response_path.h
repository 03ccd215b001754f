// Where the answer to a request goes: the request path with every "pos" replaced by "res"
// (the whole path, folders included, case-sensitive). A request path without "pos" has no
// answer path of its own: answering into it would destroy the request, so it is refused.
#ifndef MORVENTO_REQUEST_RESPONSE_PATH_H_
#define MORVENTO_REQUEST_RESPONSE_PATH_H_

#include <optional>
#include <string>
#include <string_view>

namespace morvento::request {

std::optional<std::string> ResponsePathFor(std::string_view request_path);

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_RESPONSE_PATH_H_
