// The process's working folder, and paths made absolute against it.
#ifndef MORVENTO_PLATFORM_WORKING_FOLDER_H_
#define MORVENTO_PLATFORM_WORKING_FOLDER_H_

#include <string>
#include <string_view>

namespace morvento::platform {

// The working folder of the process. Raises PlatformError when the system cannot tell it.
std::string WorkingFolder();

// `path` unchanged when it is absolute, else the working folder, "/" and `path`. Nothing is
// resolved on disk: the path need not exist yet.
std::string AbsolutePath(std::string_view path);

}  // namespace morvento::platform

#endif  // MORVENTO_PLATFORM_WORKING_FOLDER_H_
