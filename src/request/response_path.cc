/*
 * Maps a request path to its answer path by turning every "pos" into "res", and refuses paths
 * without "pos".
 */
#include "request/response_path.h"

#include "xbase/core/text.h"

namespace morvento::request {

std::optional<std::string> ResponsePathFor(std::string_view request_path) {
  if (request_path.find("pos") == std::string_view::npos) return std::nullopt;
  return xbase::ReplaceAll(request_path, "pos", "res");
}

}  // namespace morvento::request
