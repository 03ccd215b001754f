/*
 * Builds the platform layer's error, whose message reads operation, path and reason, for example
 * "read /a/b: Permission denied"; SystemError fills it from errno.
 */
#include "platform/platform_error.h"

#include <cerrno>
#include <cstring>

namespace morvento::platform {

PlatformError::PlatformError(std::string operation, std::string path, int error_number,
                             std::string reason)
    : std::runtime_error(operation + " " + path + ": " + reason),
      operation_(std::move(operation)),
      path_(std::move(path)),
      error_number_(error_number) {}

PlatformError SystemError(std::string operation, std::string path) {
  // errno is copied first, since building the message can itself change it.
  const int error_number = errno;
  return PlatformError(std::move(operation), std::move(path), error_number,
                       std::strerror(error_number));
}

}  // namespace morvento::platform
