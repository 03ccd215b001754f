/*
 * Implements the posix file system with direct system calls, turning failures into PlatformError
 * through SystemError, except a missing file for Remove and an existing path for CreateDirectory.
 * Posix has no share modes, so SystemEnforcesSharing answers false and OpenWithSharing stays the
 * base class's plain Open. Private folders are handled by the functions of private_folder.h.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/platform_error.h"
#include "platform/posix_file.h"
#include "platform/private_folder.h"

namespace morvento::platform {
namespace {

int OpenFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::kReadOnly:
      return O_RDONLY;
    case OpenMode::kReadWrite:
      return O_RDWR;
    case OpenMode::kCreateNew:
      return O_RDWR | O_CREAT | O_EXCL;
    case OpenMode::kCreateOrTruncate:
      return O_RDWR | O_CREAT | O_TRUNC;
  }
  // Reached only for a value outside the four modes.
  return O_RDONLY;
}

}  // namespace

bool SystemEnforcesSharing() { return false; }

std::unique_ptr<File> PosixFileSystem::Open(const std::string& path, OpenMode mode) {
  // 0666 is trimmed by the process umask for a new file; O_CLOEXEC keeps the descriptor out of
  // programs this run starts.
  const int fd = ::open(path.c_str(), OpenFlags(mode) | O_CLOEXEC, 0666);
  if (fd < 0) throw SystemError("open", path);
  return std::make_unique<PosixFile>(fd, path);
}

void PosixFileSystem::Append(const std::string& path, std::string_view bytes, bool create) {
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
  if (fd < 0) throw SystemError("open for appending", path);
  // A regular file takes the whole write at once; the loop only resumes after a signal.
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      // The error is built before close so that it describes the failed write, not the close.
      const PlatformError error = SystemError("append", path);
      ::close(fd);
      throw error;
    }
    done += static_cast<std::size_t>(put);
  }
  if (::close(fd) != 0) throw SystemError("close", path);
}

bool PosixFileSystem::Exists(const std::string& path) {
  struct stat st = {};
  return ::stat(path.c_str(), &st) == 0;
}

bool PosixFileSystem::IsDirectory(const std::string& path) {
  struct stat st = {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<DirectoryEntry> PosixFileSystem::ListDirectory(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) throw SystemError("list", path);
  std::vector<DirectoryEntry> entries;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool is_directory = entry->d_type == DT_DIR;
    // Some file systems leave the type unknown, and a link's type is the link itself; stat follows
    // links, so a link to a folder counts as a folder.
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      is_directory = IsDirectory(path + "/" + name);
    }
    entries.push_back({name, is_directory});
  }
  ::closedir(dir);
  return entries;
}

bool PosixFileSystem::Remove(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return true;
  // A missing file answers false; any other failure, such as missing permission, raises.
  if (errno == ENOENT) return false;
  throw SystemError("remove", path);
}

void PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) throw SystemError("rename to " + to, from);
}

void PosixFileSystem::CreateDirectory(const std::string& path) {
  // An existing path counts as success, so calling this twice is harmless; 0777 is trimmed by the
  // umask.
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) throw SystemError("mkdir", path);
}

std::string PosixFileSystem::CreatePrivateFolder(const std::string& parent,
                                                 std::string_view prefix) {
  return platform::CreatePrivateFolder(parent, prefix);
}

bool PosixFileSystem::RemoveEmptyFolder(const std::string& path) {
  return platform::RemoveEmptyFolder(path);
}

}  // namespace morvento::platform
