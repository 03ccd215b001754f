// Running other programs and waiting for them to end.
//
// A command line of the installation (the drive-mapping command, a picture converter) goes
// through CommandRunner: on posix systems the line is given to the shell; on Windows to the
// command interpreter with a minimised window. RunCommand starts a program directly (no shell,
// so arguments need no quoting) and collects what it prints.
#ifndef MORVENTO_PLATFORM_COMMAND_H_
#define MORVENTO_PLATFORM_COMMAND_H_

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

// Runs `arguments[0]` (a path) in `working_folder` ("" for ours) and waits for it; what it
// prints goes where ours goes. Answers the exit status (-1 when ended by a signal). Raises
// PlatformError when the program cannot be started.
int RunProgramIn(const std::vector<std::string>& arguments, const std::string& working_folder);

// The identifier of this process.
int CurrentProcessId();

class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  // Runs the line and waits for it; answers its exit status, or -1 when it could not be run.
  // The command's standard input is empty and its output goes nowhere.
  virtual int Run(const std::string& command_line) = 0;
};

class ShellCommandRunner final : public CommandRunner {
 public:
  int Run(const std::string& command_line) override;
};

}  // namespace morvento::platform

#endif  // MORVENTO_PLATFORM_COMMAND_H_
