/*
 * Reads byte ranges from an image source after checking them against its size. Read turns a range
 * past the end, or a short read, into an ImageError naming what was being read. MemoryImageBytes
 * answers ReadAt from a byte buffer held in memory.
 */
#include "documents/pdf/image_bytes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "documents/pdf/image_info.h"

namespace morvento::documents::pdf {

std::vector<std::uint8_t> ImageBytes::Read(std::uint64_t offset, std::size_t count,
                                           const char* what) {
  const std::uint64_t size = Size();
  // Written as count > size − offset so offset + count cannot overflow. offset ≤ size is tested
  // first, so the subtraction never wraps.
  if (offset > size || count > size - offset) {
    throw ImageError(std::string(what) + " truncated: " + std::to_string(count) +
                     " bytes needed at offset " + std::to_string(offset) + ", file has " +
                     std::to_string(size));
  }
  std::vector<std::uint8_t> out(count);
  // A zero count returns an empty vector without calling ReadAt.
  if (count > 0 && ReadAt(offset, out) != count) {
    throw ImageError(std::string(what) + ": read failed at offset " + std::to_string(offset));
  }
  return out;
}

std::size_t MemoryImageBytes::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (offset >= data_.size() || out.empty()) return 0;
  // When the request runs past the end, copies only what is left. An offset at or past the end, or
  // an empty span, gives 0.
  const std::size_t n = std::min<std::uint64_t>(out.size(), data_.size() - offset);
  std::memcpy(out.data(), data_.data() + offset, n);
  return n;
}

}  // namespace morvento::documents::pdf
