/*
 * Implements the file system on Windows through the wide-character API, converting each path with
 * WideFromAnsi first. Opens map OpenMode to access and creation flags and Sharing to share flags,
 * so an open that conflicts with an exclusive one fails with SharingViolation rather than a
 * general WindowsError. Private folders are made and removed by the shared functions in
 * private_folder.
 */
#include "platform/file_system.h"

#include "platform/private_folder.h"
#include "platform/win32/windows_api.h"
#include "platform/win32/windows_file.h"

namespace morvento::platform {
namespace {

DWORD Access(OpenMode mode) {
  return mode == OpenMode::kReadOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
}

// Read-only and read-write need an existing file; kCreateNew fails when the file exists, and
// kCreateOrTruncate empties an existing one. The final return covers a value outside the
// enumeration.
DWORD Disposition(OpenMode mode) {
  switch (mode) {
    case OpenMode::kReadOnly:
    case OpenMode::kReadWrite:
      return OPEN_EXISTING;
    case OpenMode::kCreateNew:
      return CREATE_NEW;
    case OpenMode::kCreateOrTruncate:
      return CREATE_ALWAYS;
  }
  return OPEN_EXISTING;
}

// A shared open lets others read, write, rename and remove, as a posix open does; an exclusive
// one lets no other open happen while it lasts.
DWORD ShareFlags(Sharing sharing) {
  return sharing == Sharing::kExclusive ? 0
                                        : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
}

DWORD Attributes(const std::string& path) { return GetFileAttributesW(WideFromAnsi(path).c_str()); }

}  // namespace

bool SystemEnforcesSharing() { return true; }

std::unique_ptr<File> WindowsFileSystem::Open(const std::string& path, OpenMode mode) {
  return OpenWithSharing(path, mode, Sharing::kShared);
}

std::unique_ptr<File> WindowsFileSystem::OpenWithSharing(const std::string& path, OpenMode mode,
                                                         Sharing sharing) {
  UniqueHandle handle(CreateFileW(WideFromAnsi(path).c_str(), Access(mode), ShareFlags(sharing),
                                  nullptr, Disposition(mode), FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) {
    // GetLastError is read at once after the failed CreateFileW, so that a conflict with an
    // exclusive open is reported as SharingViolation.
    if (GetLastError() == ERROR_SHARING_VIOLATION) throw SharingViolation(path);
    throw WindowsError("open", path);
  }
  return std::make_unique<WindowsFile>(std::move(handle), path);
}

// A handle opened for appending only (FILE_APPEND_DATA) writes each WriteFile at the end of the
// file as one piece, whoever else appends at the same time.
void WindowsFileSystem::Append(const std::string& path, std::string_view bytes, bool create) {
  UniqueHandle handle(CreateFileW(WideFromAnsi(path).c_str(), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
  if (!handle.valid()) throw WindowsError("open for appending", path);
  DWORD put = 0;
  if (!WriteFile(handle.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr)) {
    throw WindowsError("append", path);
  }
  // WriteFile can succeed with fewer bytes put; that counts as a failure with no system error
  // number, for example "short write: 10 of 20 bytes".
  if (put != bytes.size()) {
    throw PlatformError(
        "append", path, 0,
        "short write: " + std::to_string(put) + " of " + std::to_string(bytes.size()) + " bytes");
  }
}

bool WindowsFileSystem::Exists(const std::string& path) {
  // Any entry counts, a folder as well as a file.
  return Attributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool WindowsFileSystem::IsDirectory(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<DirectoryEntry> WindowsFileSystem::ListDirectory(const std::string& path) {
  WIN32_FIND_DATAW found = {};
  // The "\\*" pattern lists every entry of the folder; a folder that cannot be searched raises.
  HANDLE search = FindFirstFileW(WideFromAnsi(path + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) throw WindowsError("list", path);
  std::vector<DirectoryEntry> entries;
  do {
    const std::string name = AnsiFromWide(found.cFileName);
    // The entries for the folder itself and its parent are left out.
    if (name == "." || name == "..") continue;
    entries.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

bool WindowsFileSystem::Remove(const std::string& path) {
  if (DeleteFileW(WideFromAnsi(path).c_str())) return true;
  // The error code is kept before anything else runs; a missing file or path answers false instead
  // of raising.
  const DWORD code = GetLastError();
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return false;
  throw WindowsError("remove", path, code);
}

void WindowsFileSystem::Rename(const std::string& from, const std::string& to) {
  // MOVEFILE_REPLACE_EXISTING lets the rename replace an existing target, which whole-file
  // replacement through a temporary file needs.
  if (!MoveFileExW(WideFromAnsi(from).c_str(), WideFromAnsi(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING)) {
    throw WindowsError("rename to " + to, from);
  }
}

void WindowsFileSystem::CreateDirectory(const std::string& path) {
  // A folder that already exists is not an error.
  if (!CreateDirectoryW(WideFromAnsi(path).c_str(), nullptr) &&
      GetLastError() != ERROR_ALREADY_EXISTS) {
    throw WindowsError("mkdir", path);
  }
}

std::string WindowsFileSystem::CreatePrivateFolder(const std::string& parent,
                                                   std::string_view prefix) {
  return platform::CreatePrivateFolder(parent, prefix);
}

bool WindowsFileSystem::RemoveEmptyFolder(const std::string& path) {
  return platform::RemoveEmptyFolder(path);
}

}  // namespace morvento::platform
