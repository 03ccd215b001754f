// Paths as the business system writes them: backslashes, any mix of case, and a base folder
// that may start with a drive letter ("F:\DATOS\Ventas\REnPed").
//
// The Windows file system ignores case; this one does not. A written path is resolved one
// component at a time: a component that exists as written is taken as it is, otherwise the
// folder is listed and the entry that equals it without regard to (ASCII and Windows-1252
// Latin) case is taken. Components that match nothing are kept as written, so the result also
// names a file that is about to be created. A drive letter is replaced by the folder the drive
// map gives it.
#ifndef MORVENTO_PLATFORM_WINDOWS_PATH_H_
#define MORVENTO_PLATFORM_WINDOWS_PATH_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace morvento::platform {

// Drive letters and the local folders they stand for. Read from the section [Drives] of the
// business system's settings file, one `F=/srv/datos` line per drive.
class DriveMap {
 public:
  DriveMap() = default;

  // Reads the [Drives] section of an ini file; a missing file gives an empty map. Keys and
  // section names are matched without regard to case; lines starting with ';' are comments.
  static DriveMap FromIniFile(FileSystem& fs, const std::string& ini_path);
  static DriveMap FromIniText(std::string_view text);

  void Set(char letter, std::string folder);
  // The folder of a drive letter (either case), or nothing.
  std::optional<std::string> Folder(char letter) const;

 private:
  std::map<char, std::string> folders_;  // upper-case letter -> folder without trailing slash
};

// True when the two names are equal without regard to case.
bool NamesEqualIgnoringCase(std::string_view a, std::string_view b);

// Resolves a path written the Windows way to the path of this file system. A drive letter
// without a mapping raises PlatformError; a relative path stays relative. On Windows the path
// is the system's own and is taken as written (the drive map is not consulted).
std::string ResolveWindowsPath(FileSystem& fs, std::string_view written, const DriveMap& drives);

// Finds the entry of `folder` named `name` without regard to case; an exact match wins.
std::optional<std::string> FindEntryIgnoringCase(FileSystem& fs, const std::string& folder,
                                                 std::string_view name);

}  // namespace morvento::platform

#endif  // MORVENTO_PLATFORM_WINDOWS_PATH_H_
