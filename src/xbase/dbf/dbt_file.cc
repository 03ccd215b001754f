/*
 * Reads dBASE III memo text by block number. Open turns a platform failure into TableError. Read
 * starts at block × 512 and walks the file one 512-byte chunk at a time. It collects bytes until
 * the first end-of-text byte. If the file ends first, it raises TableCorruption.
 */
#include "xbase/dbf/dbt_file.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/platform_error.h"
#include "xbase/dbf/table_error.h"

namespace morvento::xbase {

std::unique_ptr<DbtFile> DbtFile::Open(platform::FileSystem& fs, const std::string& path) {
  try {
    return std::unique_ptr<DbtFile>(new DbtFile(fs.Open(path, platform::OpenMode::kReadOnly)));
  } catch (const platform::PlatformError& e) {
    throw TableError("Open error: " + std::string(e.what()), path, kTableOpenError);
  }
}

std::string DbtFile::Read(std::uint32_t block) {
  if (block == 0) return {};
  // Block 3, for example, starts at byte 1536.
  const std::uint64_t start = std::uint64_t{block} * kDbtBlockSize;
  const std::uint64_t size = file_->Size();
  if (start >= size) {
    throw TableCorruption(path(), start,
                          "memo block " + std::to_string(block) + " is past the end of the file");
  }
  std::string text;
  std::array<std::uint8_t, kDbtBlockSize> chunk{};
  for (std::uint64_t at = start; at < size; at += chunk.size()) {
    const std::size_t got = file_->ReadAt(at, chunk);
    const auto end = std::find(chunk.begin(), chunk.begin() + got, kDbtEndOfText);
    text.append(chunk.begin(), end);
    // The end-of-text byte lay inside the bytes just read, so the text before it is the whole
    // value. The second 0x1A that writers add is never looked at.
    if (end != chunk.begin() + got) return text;
    // A short read means the file ended, and no end-of-text byte was found.
    if (got < chunk.size()) break;
  }
  throw TableCorruption(path(), start,
                        "memo at block " + std::to_string(block) + " has no end-of-text byte");
}

}  // namespace morvento::xbase
