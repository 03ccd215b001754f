/*
 * Makes and removes the run's private folders with mkdtemp and rmdir.
 */
#include "platform/private_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/platform_error.h"

namespace morvento::platform {

std::string CreatePrivateFolder(const std::string& parent, std::string_view prefix) {
  // mkdtemp replaces the trailing six X's in place, so the pattern goes into a writable,
  // NUL-terminated copy.
  std::string pattern = parent + "/" + std::string(prefix) + "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) throw SystemError("mkdtemp", pattern);
  return std::string(buffer.data());
}

bool RemoveEmptyFolder(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

}  // namespace morvento::platform
