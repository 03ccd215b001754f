// The DBT memo file of a dBASE III table (table version 0x83), read only. Integers are
// little-endian.
//
// The file is a row of 512-byte blocks. Block 0 is the header:
//   off size meaning
//     0    4  next free block (the append point)
//     4  508  unused by readers (writers leave a version byte and zeros here)
// A memo value starts at the first byte of its block and runs over as many blocks as it
// needs, up to the end-of-text byte 0x1A (writers put two); there is no length field, so the
// text itself cannot hold 0x1A. The record's memo field holds the block number as ten ASCII
// digits, blank for no value.
//
// Tables of this kind are read but their memos are not written: a memo change on such a table
// is refused by the table (see DbfTable::PutValue).
#ifndef MORVENTO_XBASE_DBF_DBT_FILE_H_
#define MORVENTO_XBASE_DBF_DBT_FILE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace morvento::xbase {

inline constexpr std::size_t kDbtBlockSize = 512;
inline constexpr std::uint8_t kDbtEndOfText = 0x1A;

class DbtFile {
 public:
  // Opens an existing memo file for reading; TableError when it cannot be opened.
  static std::unique_ptr<DbtFile> Open(platform::FileSystem& fs, const std::string& path);

  const std::string& path() const { return file_->path(); }

  // The text stored at `block`; block 0 gives the empty text. TableCorruption when the block
  // lies past the end of the file, or its text reaches the end of the file without its
  // end-of-text byte.
  std::string Read(std::uint32_t block);

 private:
  explicit DbtFile(std::unique_ptr<platform::File> file) : file_(std::move(file)) {}

  std::unique_ptr<platform::File> file_;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_DBF_DBT_FILE_H_
