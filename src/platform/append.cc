/*
 * Opens the file for appending only, writes until every byte is out, and closes it on both paths;
 * the caller learns only whether it worked.
 */
#include "platform/append.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace morvento::platform {

bool AppendToFile(const std::string& path, std::string_view bytes, bool create) {
  int flags = O_WRONLY | O_APPEND | O_CLOEXEC | (create ? O_CREAT : 0);
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return false;
  bool ok = true;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      // A write cut short by a signal is simply tried again.
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return ok;
}

}  // namespace morvento::platform
