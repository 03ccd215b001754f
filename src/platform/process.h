// Running another program and the identity of the process. Commands are started directly
// (no shell), so arguments need no quoting.
#ifndef MORVENTO_PLATFORM_PROCESS_H_
#define MORVENTO_PLATFORM_PROCESS_H_

#include <string>
#include <vector>

namespace morvento::platform {

struct CommandResult {
  int exit_code = -1;  // -1 when the program was ended by a signal
  std::string output;  // what it wrote to standard output
};

// Runs `arguments[0]` (searched in PATH) with the other arguments and waits for it. Raises
// PlatformError when the program cannot be started.
CommandResult RunCommand(const std::vector<std::string>& arguments);

// The login name of the user running this process ("" when it cannot be found).
std::string CurrentUserName();

}  // namespace morvento::platform

#endif  // MORVENTO_PLATFORM_PROCESS_H_
