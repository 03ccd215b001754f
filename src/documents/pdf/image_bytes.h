// The bytes of a picture as the image readers see them: a size and reads at an offset. A file
// on disk and a buffer in memory (the fuzz target, tests) both serve; every read is bounded by
// the size, so a damaged header can never make a reader look past the end.
#ifndef MORVENTO_DOCUMENTS_PDF_IMAGE_BYTES_H_
#define MORVENTO_DOCUMENTS_PDF_IMAGE_BYTES_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/file.h"

namespace morvento::documents::pdf {

class ImageBytes {
 public:
  virtual ~ImageBytes() = default;
  virtual std::uint64_t Size() = 0;
  // Reads up to out.size() bytes at offset; fewer only at the end.
  virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;

  // Exactly `count` bytes at `offset`; ImageError naming `what` when the data ends first.
  std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t count, const char* what);
};

class MemoryImageBytes final : public ImageBytes {
 public:
  explicit MemoryImageBytes(std::span<const std::uint8_t> data) : data_(data) {}
  std::uint64_t Size() override { return data_.size(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

 private:
  std::span<const std::uint8_t> data_;
};

class FileImageBytes final : public ImageBytes {
 public:
  // The size is taken once: the readers ask for it before every read.
  explicit FileImageBytes(platform::File& file) : file_(file), size_(file.Size()) {}
  std::uint64_t Size() override { return size_; }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    return file_.ReadAt(offset, out);
  }

 private:
  platform::File& file_;
  std::uint64_t size_;
};

// Unsigned integers at p, in the byte order the picture format states.
inline std::uint32_t BigEndian16(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 8 | p[1];
}
inline std::uint32_t BigEndian32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace morvento::documents::pdf

#endif  // MORVENTO_DOCUMENTS_PDF_IMAGE_BYTES_H_
