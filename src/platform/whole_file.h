// Whole small files read and replaced in one piece (settings files, marker files, the response
// file, a document read back), always through the FileSystem so that a test sees and can fail
// every access.
#ifndef MORVENTO_PLATFORM_WHOLE_FILE_H_
#define MORVENTO_PLATFORM_WHOLE_FILE_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace morvento::platform {

// Replaces a file with the given bytes through a temporary file beside it and a rename, so that
// a reader sees the old file or the new one, never half of one. A failed write removes the
// temporary file again and leaves the old file as it was. Raises PlatformError.
void WriteWholeFile(FileSystem& fs, const std::string& path, std::string_view bytes);

// Reads a whole file; nullopt when it does not exist. Raises PlatformError on other failures.
std::optional<std::string> ReadWholeFile(FileSystem& fs, const std::string& path);

}  // namespace morvento::platform

#endif  // MORVENTO_PLATFORM_WHOLE_FILE_H_
