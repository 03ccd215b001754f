/*
 * Reads and writes FPT memo values in a file whose integers are big-endian. Open takes the block
 * size from header bytes 6-7. Read checks the block against the header area and the file size
 * before it reads. Capacity says how far a value can grow inside its blocks, which decides between
 * WriteInPlace and Append. Append re-reads the next-free pointer, writes the value, pads the file
 * and only then advances the pointer. Clear resets the file to empty but keeps header bytes 4-511.
 */
#include "xbase/dbf/fpt_file.h"

#include <array>
#include <cstdint>
#include <vector>

#include "platform/platform_error.h"
#include "xbase/dbf/table_error.h"

namespace morvento::xbase {
namespace {

// Bytes 00 00 02 00 give 512.
std::uint32_t LoadBE32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}
void StoreBE32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

}  // namespace

std::unique_ptr<FptFile> FptFile::Open(platform::FileSystem& fs, const std::string& path,
                                       bool read_only) {
  std::unique_ptr<platform::File> file;
  try {
    file =
        fs.Open(path, read_only ? platform::OpenMode::kReadOnly : platform::OpenMode::kReadWrite);
  } catch (const platform::PlatformError& e) {
    throw TableError("Open error: " + std::string(e.what()), path, kTableOpenError);
  }
  std::array<std::uint8_t, 8> head{};
  // Only the first 8 bytes are needed here: the next-free pointer and the block size.
  if (file->ReadAt(0, head) != head.size()) {
    throw TableCorruption(path, 0, "memo file header is truncated");
  }
  const std::uint16_t block_size = static_cast<std::uint16_t>((head[6] << 8) | head[7]);
  // A block size of 0 would divide by zero in FirstDataBlock and Capacity.
  if (block_size == 0) throw TableCorruption(path, kFptBlockSizeOffset, "memo block size is 0");
  return std::unique_ptr<FptFile>(new FptFile(std::move(file), block_size));
}

std::unique_ptr<FptFile> FptFile::Create(platform::FileSystem& fs, const std::string& path) {
  auto file = fs.Open(path, platform::OpenMode::kCreateOrTruncate);
  std::vector<std::uint8_t> header(kFptHeaderSize, 0);
  auto memo = std::unique_ptr<FptFile>(new FptFile(std::move(file), kFptNewFileBlockSize));
  // With block size 64, the first data block is (512 + 63) / 64 = 8, so the first value starts at
  // byte 512.
  StoreBE32(&header[kFptNextFreeOffset], memo->FirstDataBlock());
  header[kFptBlockSizeOffset] = static_cast<std::uint8_t>(kFptNewFileBlockSize >> 8);
  header[kFptBlockSizeOffset + 1] = static_cast<std::uint8_t>(kFptNewFileBlockSize & 0xFF);
  memo->file_->WriteAt(0, header);
  return memo;
}

// This is the lowest block that lies wholly past the 512-byte header. With block size 100 it is
// (512 + 99) / 100 = 6, which starts at byte 600.
std::uint32_t FptFile::FirstDataBlock() const {
  return static_cast<std::uint32_t>((kFptHeaderSize + block_size_ - 1) / block_size_);
}

std::uint32_t FptFile::ReadNextFree() {
  std::array<std::uint8_t, 4> bytes{};
  file_->ReadExactlyAt(kFptNextFreeOffset, bytes);
  return LoadBE32(bytes.data());
}

std::string FptFile::Read(std::uint32_t block) {
  if (block == 0) return {};
  const std::uint64_t offset = static_cast<std::uint64_t>(block) * block_size_;
  if (block < FirstDataBlock()) {
    throw TableCorruption(path(), offset,
                          "memo block " + std::to_string(block) + " lies inside the header");
  }
  std::array<std::uint8_t, kFptBlockHeaderSize> head{};
  if (file_->ReadAt(offset, head) != head.size()) {
    throw TableCorruption(path(), offset,
                          "memo block " + std::to_string(block) + " is past the end of the file");
  }
  const std::uint32_t length = LoadBE32(&head[4]);
  const std::uint64_t size = file_->Size();
  // The sum is done in 64 bits, so a length near 4 GiB cannot wrap.
  if (offset + kFptBlockHeaderSize + length > size) {
    throw TableCorruption(
        path(), offset,
        "memo of " + std::to_string(length) + " bytes runs past the end of the file");
  }
  std::string value(length, '\0');
  file_->ReadExactlyAt(offset + kFptBlockHeaderSize,
                       {reinterpret_cast<std::uint8_t*>(value.data()), value.size()});
  return value;
}

std::uint64_t FptFile::Capacity(std::uint32_t block) {
  if (block == 0) return 0;
  const std::uint64_t offset = static_cast<std::uint64_t>(block) * block_size_;
  std::array<std::uint8_t, kFptBlockHeaderSize> head{};
  // A block inside the header, or one whose 8-byte head cannot be read, reports no room at all.
  if (block < FirstDataBlock() || file_->ReadAt(offset, head) != head.size()) return 0;
  const std::uint64_t used = kFptBlockHeaderSize + LoadBE32(&head[4]);
  // With block size 64, a 100-byte value uses 108 bytes and so 2 blocks. That leaves 128 - 8 = 120
  // bytes of room.
  const std::uint64_t blocks = (used + block_size_ - 1) / block_size_;
  return blocks * block_size_ - kFptBlockHeaderSize;
}

void FptFile::WriteValue(std::uint64_t offset, std::string_view value) {
  // The value is written in one call as the 8-byte head (type text, length) followed by the data.
  // The rest of the last block is not touched.
  std::vector<std::uint8_t> bytes(kFptBlockHeaderSize + value.size());
  StoreBE32(&bytes[0], kFptBlockTypeText);
  StoreBE32(&bytes[4], static_cast<std::uint32_t>(value.size()));
  std::copy(value.begin(), value.end(), bytes.begin() + kFptBlockHeaderSize);
  file_->WriteAt(offset, bytes);
}

void FptFile::WriteInPlace(std::uint32_t block, std::string_view value) {
  WriteValue(static_cast<std::uint64_t>(block) * block_size_, value);
}

std::uint32_t FptFile::Append(std::string_view value) {
  // Another process may have appended since we last looked: the pointer is re-read here, under
  // the table's header lock that the caller holds.
  std::uint32_t block = ReadNextFree();
  // A pointer below the first data block, such as 0 in a blank header, is raised to it. This keeps
  // a value from being written over the header.
  if (block < FirstDataBlock()) block = FirstDataBlock();
  // A 100-byte value with block size 64 takes (8 + 100 + 63) / 64 = 2 blocks.
  const std::uint64_t blocks = (kFptBlockHeaderSize + value.size() + block_size_ - 1) / block_size_;
  // The new next-free pointer must still fit in the header's 4 bytes.
  if (block + blocks > 0xFFFFFFFFull) {
    throw TableError("Memo file is full", path(), kTableWriteError);
  }
  WriteValue(static_cast<std::uint64_t>(block) * block_size_, value);
  // Pad the last block so that the next value starts on a block boundary in the file too.
  const std::uint64_t end = (static_cast<std::uint64_t>(block) + blocks) * block_size_;
  // This only ever lengthens the file. Bytes past `end` that another writer already put there are
  // kept.
  if (file_->Size() < end) file_->Truncate(end);
  std::array<std::uint8_t, 4> next{};
  StoreBE32(next.data(), static_cast<std::uint32_t>(block + blocks));
  // The pointer moves only after the data is written. So a write that fails earlier leaves the
  // pointer where it was.
  file_->WriteAt(kFptNextFreeOffset, next);
  return block;
}

// Only bytes 0-3 are written, and the file is cut at no less than 512 bytes, so header bytes 4-511
// survive. With block size 100, the file is cut to 600 bytes.
void FptFile::Clear() {
  std::array<std::uint8_t, 4> next{};
  StoreBE32(next.data(), FirstDataBlock());
  file_->WriteAt(kFptNextFreeOffset, next);
  file_->Truncate(
      std::max<std::uint64_t>(kFptHeaderSize, std::uint64_t{FirstDataBlock()} * block_size_));
}

}  // namespace morvento::xbase
