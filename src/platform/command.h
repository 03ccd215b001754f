// Running a command line of the installation (the drive-mapping command, a picture converter)
// and waiting for it to end. On this system the line is given to the POSIX shell; a Windows
// build would hand it to the command interpreter with a minimised window.
#ifndef MORVENTO_PLATFORM_COMMAND_H_
#define MORVENTO_PLATFORM_COMMAND_H_

#include <string>

namespace morvento::platform {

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
