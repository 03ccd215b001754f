// The error of the platform layer: an operating-system call that failed. It names the path, the
// operation and the system's reason, so that a log line says which file could not be read and
// why.
#ifndef MORVENTO_PLATFORM_PLATFORM_ERROR_H_
#define MORVENTO_PLATFORM_PLATFORM_ERROR_H_

#include <stdexcept>
#include <string>

namespace morvento::platform {

class PlatformError : public std::runtime_error {
 public:
  // error_number: the errno of the failed call, 0 when the failure is not a system error
  // (a short read, a path that resolves to nothing).
  PlatformError(std::string operation, std::string path, int error_number, std::string reason);

  const std::string& operation() const { return operation_; }
  const std::string& path() const { return path_; }
  int error_number() const { return error_number_; }

 private:
  std::string operation_;
  std::string path_;
  int error_number_;
};

// Builds the error of a failed system call from errno.
PlatformError SystemError(std::string operation, std::string path);

}  // namespace morvento::platform

#endif  // MORVENTO_PLATFORM_PLATFORM_ERROR_H_
