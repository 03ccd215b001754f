/*
 * Gives the process's working folder as ANSI text and makes paths absolute against it, with
 * Windows' drive and UNC forms counted as absolute.
 */
#include "platform/working_folder.h"

#include "platform/win32/windows_api.h"

namespace morvento::platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// "C:\..." or "C:/...", a UNC name "\\server\share", or a path from the drive's root.
bool IsAbsolute(std::string_view path) {
  if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2])) return true;
  return !path.empty() && IsSeparator(path.front());
}

}  // namespace

std::string WorkingFolder() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  std::wstring folder(length, L'\0');
  const DWORD written = GetCurrentDirectoryW(length, folder.data());
  // The first call's length counts the terminating null and the second's does not, so written must
  // stay below length. A folder that grew between the calls fails.
  if (written == 0 || written >= length) throw WindowsError("getcwd", ".");
  folder.resize(written);
  return AnsiFromWide(folder);
}

std::string AbsolutePath(std::string_view path) {
  if (IsAbsolute(path)) return std::string(path);
  std::string folder = WorkingFolder();
  if (folder.empty() || !IsSeparator(folder.back())) folder += '\\';
  return folder + std::string(path);
}

}  // namespace morvento::platform
