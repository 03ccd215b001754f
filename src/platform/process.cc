/*
 * Runs a program with its standard output captured through a pipe, and reads the account name of
 * the effective user.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform_error.h"

namespace morvento::platform {

CommandResult RunCommand(const std::vector<std::string>& arguments) {
  if (arguments.empty()) throw PlatformError("run", "", 0, "no program given");
  int pipe_fds[2];
  // O_CLOEXEC keeps both pipe ends out of the started program; dup2 in the child gives it a
  // standard output without that flag.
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
  // Reads until the end of the output, which arrives only once the parent's write end is closed
  // above and the program's own end closes; a read error also ends the loop.
  while (true) {
    const ssize_t got = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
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

std::string CurrentUserName() {
  if (const passwd* entry = ::getpwuid(::geteuid())) return entry->pw_name;
  return {};
}

}  // namespace morvento::platform
