// Appending to a text file that several processes append to at once (the run log, the error
// report). The bytes go out in one write to a file opened for appending, so the system places
// each run's text whole at the end: concurrent runs never interleave inside a line.
#ifndef MORVENTO_PLATFORM_APPEND_H_
#define MORVENTO_PLATFORM_APPEND_H_

#include <string>
#include <string_view>

namespace morvento::platform {

// Appends `bytes`, creating the file when `create` is set. Answers false when the file cannot
// be opened or written (the caller decides whether that matters).
bool AppendToFile(const std::string& path, std::string_view bytes, bool create);

}  // namespace morvento::platform

#endif  // MORVENTO_PLATFORM_APPEND_H_
