/*
 * Gives the process's working folder through getcwd and makes paths absolute against it; only a
 * leading '/' counts as absolute.
 */
#include "platform/working_folder.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/platform_error.h"

namespace morvento::platform {

std::string WorkingFolder() {
  std::vector<char> buffer(256);
  // A buffer that is too small fails with ERANGE, so the buffer is doubled from 256 until the
  // folder fits; any other error throws.
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) throw PlatformError("getcwd", ".", errno, "working folder unknown");
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

std::string AbsolutePath(std::string_view path) {
  if (!path.empty() && path.front() == '/') return std::string(path);
  std::string folder = WorkingFolder();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + std::string(path);
}

}  // namespace morvento::platform
