// Private folders: a folder that no other process can already be using, for the files one run
// writes and removes again (documents and their pictures). mkdtemp makes the name and the
// folder in one step, so two runs never share one, and the folder is open to its owner only.
#ifndef MORVENTO_PLATFORM_PRIVATE_FOLDER_H_
#define MORVENTO_PLATFORM_PRIVATE_FOLDER_H_

#include <string>
#include <string_view>

namespace morvento::platform {

// Creates a new folder `prefix` + six random characters inside `parent` (which must exist) and
// answers its path. Raises PlatformError when it cannot be created.
std::string CreatePrivateFolder(const std::string& parent, std::string_view prefix);

// Removes a folder that is empty; false when it is missing or still holds entries.
bool RemoveEmptyFolder(const std::string& path);

}  // namespace morvento::platform

#endif  // MORVENTO_PLATFORM_PRIVATE_FOLDER_H_
