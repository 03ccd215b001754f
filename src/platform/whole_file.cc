#include "platform/whole_file.h"

#include <cstdint>
#include <span>

#include "platform/command.h"
#include "platform/platform_error.h"

namespace morvento::platform {

void WriteWholeFile(FileSystem& fs, const std::string& path, std::string_view bytes) {
  // One temporary name per process: two runs replacing the same file at once must not write
  // into each other's temporary file.
  const std::string temporary = path + ".tmp" + std::to_string(CurrentProcessId());
  try {
    {
      std::unique_ptr<File> file = fs.Open(temporary, OpenMode::kCreateOrTruncate);
      file->WriteAt(0,
                    std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }
    fs.Rename(temporary, path);
  } catch (const PlatformError&) {
    try {
      fs.Remove(temporary);
    } catch (const PlatformError&) {
      // The first failure is the one to report; a leftover that cannot go is only a leftover.
    }
    throw;
  }
}

std::optional<std::string> ReadWholeFile(FileSystem& fs, const std::string& path) {
  std::unique_ptr<File> file;
  try {
    file = fs.Open(path, OpenMode::kReadOnly);
  } catch (const PlatformError&) {
    if (!fs.Exists(path)) return std::nullopt;
    throw;
  }
  // The size is a hint only: the file may grow or shrink while it is read.
  std::string bytes(file->Size(), '\0');
  std::size_t done = 0;
  for (;;) {
    if (done == bytes.size()) bytes.resize(bytes.size() + 4096);
    const std::size_t got = file->ReadAt(
        done, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()) + done, bytes.size() - done));
    done += got;
    if (got == 0) break;
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace morvento::platform
