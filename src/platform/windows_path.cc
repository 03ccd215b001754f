/*
 * Matches written path components to the real entries of a case-sensitive file system and maps
 * drive letters to folders. DriveMap is filled from the [Drives] section of an ini text, with
 * letters folded to upper case. ResolveWindowsPath walks the components and asks
 * FindEntryIgnoringCase for each, which compares names through FoldCase.
 */
#include "platform/windows_path.h"

#include <vector>

#include "platform/ini_file.h"
#include "platform/platform_error.h"
#include "platform/whole_file.h"

namespace morvento::platform {
namespace {

// Folds a Windows-1252 byte to upper case: ASCII letters and the Latin-1 letters
// 0xE0..0xFE (except the division sign 0xF7), plus the three 0x9A/0x9C/0x9E pairs and ÿ.
unsigned char FoldCase(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  // For example 0xE9 folds to 0xC9; the range stops at 0xFE, and 0xFF is folded to 0x9F below.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<unsigned char>(c - 0x10);
  if (c == 0xFF) return 0x9F;
  return c;
}

std::vector<std::string_view> SplitComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Empty components are dropped, so "\a//b\" gives "a" and "b". The loop runs while start <=
  // size, so text after the last separator is taken too.
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

bool NamesEqualIgnoringCase(std::string_view a, std::string_view b) {
  // Folding keeps one byte for each byte, so names of different lengths never match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(static_cast<unsigned char>(a[i])) != FoldCase(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

DriveMap DriveMap::FromIniFile(FileSystem& fs, const std::string& ini_path) {
  const std::optional<std::string> text = ReadWholeFile(fs, ini_path);
  return text ? FromIniText(*text) : DriveMap();
}

DriveMap DriveMap::FromIniText(std::string_view text) {
  DriveMap map;
  for (const auto& [written_key, folder] : IniFile::Parse(text).Section("Drives")) {
    std::string_view key = written_key;
    // Both "F" and "F:" name drive F; longer keys and empty folders are skipped.
    if (key.size() == 2 && key[1] == ':') key.remove_suffix(1);
    if (key.size() == 1 && !folder.empty()) map.Set(key[0], folder);
  }
  return map;
}

void DriveMap::Set(char letter, std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  folders_[static_cast<char>(FoldCase(static_cast<unsigned char>(letter)))] = std::move(folder);
}

std::optional<std::string> DriveMap::Folder(char letter) const {
  const auto it = folders_.find(static_cast<char>(FoldCase(static_cast<unsigned char>(letter))));
  if (it == folders_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> FindEntryIgnoringCase(FileSystem& fs, const std::string& folder,
                                                 std::string_view name) {
  const std::string listed = folder.empty() ? "." : folder;
  // An exact match is tried first, which avoids listing the folder; an empty folder stands for the
  // working folder.
  if (fs.Exists(folder.empty() ? std::string(name) : folder + "/" + std::string(name))) {
    return std::string(name);
  }
  if (!fs.IsDirectory(listed)) return std::nullopt;
  for (const DirectoryEntry& entry : fs.ListDirectory(listed)) {
    // The first matching entry in listing order wins.
    if (NamesEqualIgnoringCase(entry.name, name)) return entry.name;
  }
  return std::nullopt;
}

#ifdef _WIN32
// Windows reads its own paths: drive letters, backslashes and any case are the system's.
std::string ResolveWindowsPath(FileSystem&, std::string_view written, const DriveMap&) {
  return written.empty() ? std::string(".") : std::string(written);
}
#else
std::string ResolveWindowsPath(FileSystem& fs, std::string_view written, const DriveMap& drives) {
  std::string resolved;
  std::string_view rest = written;
  // E.g. F mapped to /srv/datos, holding Datos/Ventas: "F:\DATOS\ventas" starts from /srv/datos
  // and resolves to /srv/datos/Datos/Ventas.
  if (rest.size() >= 2 && rest[1] == ':') {
    const auto folder = drives.Folder(rest[0]);
    if (!folder) {
      throw PlatformError("resolve", std::string(written), 0,
                          std::string("no folder is mapped to drive ") + rest[0] + ":");
    }
    resolved = *folder;
    rest.remove_prefix(2);
  } else if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
    resolved = "/";
  }
  bool matching = true;  // once a component is missing, the rest cannot exist either
  for (std::string_view part : SplitComponents(rest)) {
    std::string name(part);
    // "." and ".." are kept as written and never looked up.
    if (part != "." && part != ".." && matching) {
      const auto found = FindEntryIgnoringCase(fs, resolved, part);
      if (found) {
        name = *found;
      } else {
        matching = false;
      }
    }
    // A slash goes only between components, so a relative result gets none in front and the root
    // "/" gets no second one.
    if (!resolved.empty() && resolved.back() != '/') resolved += '/';
    resolved += name;
  }
  return resolved.empty() ? std::string(".") : resolved;
}

#endif

}  // namespace morvento::platform
