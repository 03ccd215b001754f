// Settings files in the Windows profile format ("Borvel.Ini", unixODBC's odbc.ini and
// odbcinst.ini):
//
//   [Section]
//   Key=Value
//
// Section and key names compare without regard to case, as the Windows profile routines do;
// values are kept byte for byte (trimmed of surrounding blanks). Lines starting with ';' or '#'
// are comments and survive a rewrite. Files are single-byte texts; line ends CR LF or LF.
#ifndef MORVENTO_PLATFORM_INI_FILE_H_
#define MORVENTO_PLATFORM_INI_FILE_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace morvento::platform {

class IniFile {
 public:
  using Entry = std::pair<std::string, std::string>;

  // Reads the file; a missing file gives an empty one (as the profile routines see it).
  // Raises PlatformError when the file exists but cannot be read.
  static IniFile Load(FileSystem& fs, const std::string& path);
  // Reads the bytes of a settings file; `path` is where Save() will write it.
  static IniFile Parse(std::string_view bytes, std::string path = "");

  // The entries of a section in file order; empty when the section is absent.
  std::vector<Entry> Section(std::string_view section) const;
  // The section names in file order.
  std::vector<std::string> SectionNames() const;
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  std::string GetOr(std::string_view section, std::string_view key,
                    std::string_view fallback) const;

  // Sets a key, adding the section or key at its end when missing.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  void RemoveKey(std::string_view section, std::string_view key);

  // Writes the whole file through a temporary name and a rename, so that a reader never sees
  // half a file. Raises PlatformError.
  void Save(FileSystem& fs) const;
  // The file's bytes as Save() writes them.
  std::string Text() const;

  const std::string& path() const { return path_; }

 private:
  struct Line {
    std::string section;  // the section the line belongs to ("" before the first header)
    std::string key;      // "" for headers, comments and blank lines
    std::string text;     // the line as written (for headers and comments) or the value
    bool is_header = false;
  };

  std::string path_;
  std::vector<Line> lines_;
  std::string line_end_ = "\n";
};

}  // namespace morvento::platform

#endif  // MORVENTO_PLATFORM_INI_FILE_H_
