/*
 * Keeps an INI text as its lines in order, so a changed file is written back with its comments,
 * blank lines and order intact. Parse tags each line with its section and splits key lines at the
 * first "=", lookups and Set compare names with ASCII-only case folding, and Text joins the lines
 * again with the line end the text used.
 */
#include "platform/ini_file.h"

#include "platform/whole_file.h"

namespace morvento::platform {
namespace {

std::string Trim(std::string_view s) {
  std::size_t begin = s.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return "";
  // The end side also drops "\r", which removes the carriage return of a CRLF line.
  std::size_t end = s.find_last_not_of(" \t\r");
  return std::string(s.substr(begin, end - begin + 1));
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    // Only ASCII letters fold; bytes above 127 must match exactly.
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

}  // namespace

IniFile IniFile::Load(FileSystem& fs, const std::string& path) {
  std::optional<std::string> bytes = ReadWholeFile(fs, path);
  return Parse(bytes ? *bytes : std::string_view(), path);
}

IniFile IniFile::Parse(std::string_view bytes, std::string path) {
  IniFile file;
  file.path_ = std::move(path);
  // One CRLF anywhere makes every line be written back with CRLF.
  if (bytes.find("\r\n") != std::string_view::npos) file.line_end_ = "\r\n";
  std::string section;
  std::size_t start = 0;
  // The loop stops at the end, so a final newline adds no empty line: "a=1\nb=2\n" gives two
  // lines.
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string raw = Trim(bytes.substr(start, end - start));
    start = end + 1;
    Line line;
    line.section = section;
    if (raw.size() >= 2 && raw.front() == '[' && raw.back() == ']') {
      section = Trim(std::string_view(raw).substr(1, raw.size() - 2));
      line.section = section;
      line.is_header = true;
      line.text = raw;
    } else if (std::size_t equals = raw.find('='); equals != std::string::npos && equals > 0 &&
                                                   raw.front() != ';' && raw.front() != '#') {
      // Reached only when "=" is not the first character and the line is no ";" or "#" comment; "k
      // = a=b" gives key "k" and value "a=b", saved back as "k=a=b".
      line.key = Trim(std::string_view(raw).substr(0, equals));
      line.text = Trim(std::string_view(raw).substr(equals + 1));
    } else {
      line.text = raw;
    }
    file.lines_.push_back(std::move(line));
  }
  return file;
}

std::vector<IniFile::Entry> IniFile::Section(std::string_view section) const {
  std::vector<Entry> entries;
  for (const Line& line : lines_) {
    // Entries come in file order; a key written twice is listed twice.
    if (!line.is_header && !line.key.empty() && SameName(line.section, section)) {
      entries.emplace_back(line.key, line.text);
    }
  }
  return entries;
}

std::vector<std::string> IniFile::SectionNames() const {
  std::vector<std::string> names;
  for (const Line& line : lines_) {
    if (line.is_header) names.push_back(line.section);
  }
  return names;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  for (const Line& line : lines_) {
    // The first match wins; the empty-key check keeps a blank or comment line from matching an
    // empty key.
    if (!line.is_header && SameName(line.section, section) && SameName(line.key, key) &&
        !line.key.empty()) {
      return line.text;
    }
  }
  return std::nullopt;
}

std::string IniFile::GetOr(std::string_view section, std::string_view key,
                           std::string_view fallback) const {
  std::optional<std::string> value = Get(section, key);
  return value ? *value : std::string(fallback);
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::optional<std::size_t> last_of_section;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    Line& line = lines_[i];
    if (!SameName(line.section, section)) continue;
    if (!line.is_header && !line.key.empty() && SameName(line.key, key)) {
      line.text = std::string(value);
      return;
    }
    // Blank lines are skipped, so a new key lands after the section's last entry, header or
    // comment and before the blank lines that part it from the next section.
    if (line.is_header || !line.text.empty() || !line.key.empty()) last_of_section = i;
  }
  Line entry{std::string(section), std::string(key), std::string(value), false};
  if (last_of_section) {
    // Example: in "[A]\nx=1\n\n[B]", setting y of A to 2 inserts at index 2, giving
    // "[A]\nx=1\ny=2\n\n[B]".
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*last_of_section) + 1, entry);
    return;
  }
  // A missing section is added at the end as its header and the one entry.
  Line header{std::string(section), "", "[" + std::string(section) + "]", true};
  lines_.push_back(header);
  lines_.push_back(entry);
}

void IniFile::RemoveKey(std::string_view section, std::string_view key) {
  // Every matching key line of the section goes, not only the first.
  std::erase_if(lines_, [&](const Line& line) {
    return !line.is_header && !line.key.empty() && SameName(line.section, section) &&
           SameName(line.key, key);
  });
}

std::string IniFile::Text() const {
  std::string bytes;
  for (const Line& line : lines_) {
    bytes += line.key.empty() ? line.text : line.key + "=" + line.text;
    bytes += line_end_;
  }
  return bytes;
}

void IniFile::Save(FileSystem& fs) const { WriteWholeFile(fs, path_, Text()); }

}  // namespace morvento::platform
