/*
 * Starts child processes with fork and exec and waits for them with waitpid, trying again each
 * wait a signal interrupts. RunCommand captures the child's standard output through a pipe,
 * RunProgramIn lets it inherit ours after changing folder, and the shell runner sends all its
 * input and output to /dev/null. A normal exit gives its status; a child ended by a signal gives
 * -1.
 */
#include "platform/command.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform_error.h"

namespace morvento::platform {

CommandResult RunCommand(const std::vector<std::string>& arguments) {
  if (arguments.empty()) throw PlatformError("run", "", 0, "no program given");
  int pipe_fds[2];
  // Both pipe ends close on exec; the copy dup2 makes in the child lacks that flag, so only
  // standard output reaches the program.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw SystemError("pipe", arguments[0]);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    throw SystemError("fork", arguments[0]);
  }
  if (pid == 0) {
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  CommandResult result;
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // End of file comes once every copy of the write end is closed; a read error also stops
    // collecting.
    if (got <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

int RunProgramIn(const std::vector<std::string>& arguments, const std::string& working_folder) {
  if (arguments.empty()) throw PlatformError("run", "", 0, "no program given");
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw SystemError("fork", arguments[0]);
  if (pid == 0) {
    // Statuses 126 (folder cannot be entered) and 127 (program cannot be started) follow the
    // shell's convention; the parent sees them as ordinary exit codes.
    if (!working_folder.empty() && ::chdir(working_folder.c_str()) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int CurrentProcessId() { return static_cast<int>(::getpid()); }

int ShellCommandRunner::Run(const std::string& command_line) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // The child: no input, no output into the response or log files of the run.
    int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
      dup2(null_fd, STDIN_FILENO);
      dup2(null_fd, STDOUT_FILENO);
      dup2(null_fd, STDERR_FILENO);
      if (null_fd > STDERR_FILENO) close(null_fd);
    }
    execl("/bin/sh", "sh", "-c", command_line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // Unlike the other waits, any failure but EINTR answers -1 here instead of looping.
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace morvento::platform
