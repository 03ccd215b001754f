// The FPT memo file beside a table. All integers in it are BIG-endian.
//
// Header, 512 bytes at offset 0:
//   off size meaning
//     0    4  next free block (the append point)
//     4    2  unused
//     6    2  block size in bytes
//     8  504  owned by the program that created the file (a product stamp, perhaps a list
//             of freed blocks); kept byte for byte, never written
// Block b starts at b * block size; blocks over the first 512 bytes are never used.
// A memo value, starting at the first byte of its first block:
//     0    4  block type (1 = text, 0 = picture, 2 = object)
//     4    4  data length L
//     8    L  data, no terminator; the rest of the last block is left as it is
//
// Writing: a new value that fits in the blocks the record already owns is written in place
// (the caller holds that record's lock); otherwise it goes to the next free block, and bytes
// 0-3 are re-read and advanced while the caller holds the table's header lock. Blocks are
// never reused from a free list: the layout of such a list is not ours to know.
#ifndef MORVENTO_XBASE_DBF_FPT_FILE_H_
#define MORVENTO_XBASE_DBF_FPT_FILE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace morvento::xbase {

inline constexpr std::size_t kFptHeaderSize = 512;
inline constexpr std::size_t kFptNextFreeOffset = 0;
inline constexpr std::size_t kFptBlockSizeOffset = 6;
inline constexpr std::size_t kFptBlockHeaderSize = 8;
inline constexpr std::uint32_t kFptBlockTypeText = 1;
inline constexpr std::uint16_t kFptNewFileBlockSize = 64;

class FptFile {
 public:
  // Opens an existing memo file; raises TableError when it cannot be opened and
  // TableCorruption when its header is damaged.
  static std::unique_ptr<FptFile> Open(platform::FileSystem& fs, const std::string& path,
                                       bool read_only);
  // Creates an empty memo file (block size 64) in place of any file of that name.
  static std::unique_ptr<FptFile> Create(platform::FileSystem& fs, const std::string& path);

  const std::string& path() const { return file_->path(); }
  std::uint16_t block_size() const { return block_size_; }

  // The value stored at `block`; block 0 gives the empty text. Raises TableCorruption when the
  // block lies before the first data block or its data runs past the end of the file.
  std::string Read(std::uint32_t block);

  // The number of bytes the value at `block` may grow to without moving: its blocks, minus
  // the block header. 0 for block 0.
  std::uint64_t Capacity(std::uint32_t block);

  // Writes `value` over the value at `block`; the caller checked that it fits (Capacity).
  void WriteInPlace(std::uint32_t block, std::string_view value);

  // Writes `value` at the next free block and advances the header's next-free pointer, which
  // is re-read first. The caller holds the table's header lock. Answers the block number.
  std::uint32_t Append(std::string_view value);

  void Sync() { file_->Sync(); }
  // Resets the file to an empty memo file, keeping bytes 4-511 of the header (zap).
  void Clear();

 private:
  FptFile(std::unique_ptr<platform::File> file, std::uint16_t block_size)
      : file_(std::move(file)), block_size_(block_size) {}

  std::uint32_t FirstDataBlock() const;
  std::uint32_t ReadNextFree();
  void WriteValue(std::uint64_t offset, std::string_view value);

  std::unique_ptr<platform::File> file_;
  std::uint16_t block_size_;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_DBF_FPT_FILE_H_
